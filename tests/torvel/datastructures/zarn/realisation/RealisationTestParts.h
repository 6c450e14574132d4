#pragma once

#include "torvel/datastructures/zarn/realisation/RealisedPart.h"
#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"

#include "PrintedText.h"

#include <ostream>
#include <string>
#include <utility>

namespace testparts {

// A component instance to own parts; it prints only its name.
class TestComponent : public torvel::ZarnComponentRealisation {
public:
    explicit TestComponent(std::string name, const TestComponent* parent = nullptr, unsigned int id = 0)
        : ZarnComponentRealisation(id, std::move(name), nullptr, {}, parent) {}
    std::ostream& print(std::ostream& stream) const override { return stream << "component " << name; }
};

// A data part of any type tag, also one above 7.
class TestPart : public torvel::RealisedPart {
public:
    TestPart(std::string name, torvel::ZarnDataTypeTag type, const TestComponent* owner = nullptr,
             unsigned int id = 0)
        : RealisedPart(id, owner, name), mType(type) {}
    torvel::ZarnDataTypeTag type() const override { return mType; }

private:
    torvel::ZarnDataTypeTag mType;
};

}  // namespace testparts
