#pragma once

#include <stdexcept>
#include <string>

namespace torvel {

// No step is possible: ends the current trace as a deadlock.
class deadlock_exception : public std::logic_error {
public:
    explicit deadlock_exception(const std::string& message) : std::logic_error(message) {}
};

// No step is possible, and from the state the trace has reached nothing but
// time can ever happen: the simulator lets time pass to the moments its
// formula needs instead of ending the trace.
class time_only_exception : public deadlock_exception {
public:
    explicit time_only_exception(const std::string& message) : deadlock_exception(message) {}
};

// Ends the simulation of a whole property.
class abort_exception : public std::logic_error {
public:
    explicit abort_exception(const std::string& message) : std::logic_error(message) {}
};

}  // namespace torvel
