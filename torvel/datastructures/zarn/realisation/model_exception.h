#pragma once

#include <stdexcept>
#include <string>

namespace torvel {

// A model that cannot be simulated: a name that resolves to nothing, or
// elements whose types do not fit together. Thrown while a worker realises
// the model or builds its network over it; the message names the element
// and what is wrong with it.
class model_exception : public std::runtime_error {
public:
    explicit model_exception(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace torvel
