#include "trelkin-1.5/src/ParseError.h"

#include <iostream>

namespace trelkin {

ParseError::ParseError(const char* message) : message(message) { std::cerr << message << std::endl; }

const char* ParseError::what() const noexcept { return message; }

}  // namespace trelkin
