#ifndef TRELKIN_PARSEERROR_H
#define TRELKIN_PARSEERROR_H

// Error of the decision-diagram dump reader. The message goes to standard
// error as soon as the exception is made. The std::exception base is
// private, so a handler for std::exception does not catch it: only a
// handler for ParseError does.

#include <exception>
#include <memory>
#include <string>

namespace trelkin {

class ParseError : std::exception {
public:
    // The message is not copied: it must outlive the exception (the reader
    // passes constant literals).
    explicit ParseError(const char* message);
    // A message composed at run time (naming the offending element); the
    // exception keeps the text, and its copies share it.
    explicit ParseError(const std::string& message);
    const char* what() const noexcept override;

private:
    std::shared_ptr<const std::string> ownedMessage;
    const char* message;
};

}  // namespace trelkin

#endif
