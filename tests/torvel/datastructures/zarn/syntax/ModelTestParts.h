#pragma once

#include "torvel/datastructures/zarn/syntax/Zarn.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include <sstream>
#include <string>

namespace testparts {

inline std::string printed(const Zarn& element) {
    std::ostringstream text;
    element.printZarn(text);
    return text.str();
}

template <class T>
std::string streamed(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Event port that counts its destructions.
class CountedPort : public torvel::ZarnEventPort {
public:
    CountedPort(unsigned int id, const std::string& name, int* destroyed)
        : ZarnEventPort(id, name, torvel::PortIn, false), mDestroyed(destroyed) {}
    ~CountedPort() override { ++*mDestroyed; }

private:
    int* mDestroyed;
};

// Int constant that counts its destructions.
class CountedValue : public torvel::TypedZarnValue<torvel::ZarnInt> {
public:
    CountedValue(long value, int* destroyed) : TypedZarnValue(value), mDestroyed(destroyed) {}
    ~CountedValue() override { ++*mDestroyed; }

private:
    int* mDestroyed;
};

}  // namespace testparts
