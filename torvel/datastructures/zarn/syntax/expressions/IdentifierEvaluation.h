#pragma once

#include <exception>

namespace torvel {

// Thrown when a syntax variable is evaluated: values exist only in a
// realisation.
class IdentifierEvaluation : public std::exception {
public:
    ~IdentifierEvaluation() override;
    const char* what() const noexcept override;
};

}  // namespace torvel
