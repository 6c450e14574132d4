/*
 * Reports a message on standard error at construction and keeps a pointer to it for what().
 */
#include "trelkin-1.5/src/ParseError.h"

#include <iostream>

namespace trelkin {

ParseError::ParseError(const char* message) : message(message) { std::cerr << message << std::endl; }

// ownedMessage is declared before message and so initialised first, which the pointer into its
// text relies on.
ParseError::ParseError(const std::string& message)
    : ownedMessage(std::make_shared<const std::string>(message)), message(ownedMessage->c_str()) {
    std::cerr << message << std::endl;
}

const char* ParseError::what() const noexcept { return message; }

}  // namespace trelkin
