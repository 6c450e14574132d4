#ifndef TRELKIN_PARSEERROR_H
#define TRELKIN_PARSEERROR_H

// Error of the decision-diagram dump reader. The message goes to standard
// error as soon as the exception is made. The std::exception base is
// private, so a handler for std::exception does not catch it: only a
// handler for ParseError does.

#include <exception>

namespace trelkin {

class ParseError : std::exception {
public:
    // The message is not copied: it must outlive the exception (the reader
    // passes constant literals).
    explicit ParseError(const char* message);
    const char* what() const noexcept override;

private:
    const char* message;
};

}  // namespace trelkin

#endif
