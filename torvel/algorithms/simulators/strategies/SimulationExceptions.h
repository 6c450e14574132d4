#pragma once

#include <stdexcept>
#include <string>

namespace torvel {

// No step is possible: ends the current trace as a deadlock.
class deadlock_exception : public std::logic_error {
public:
    explicit deadlock_exception(const std::string& message) : std::logic_error(message) {}
};

// Ends the simulation of a whole property.
class abort_exception : public std::logic_error {
public:
    explicit abort_exception(const std::string& message) : std::logic_error(message) {}
};

}  // namespace torvel
