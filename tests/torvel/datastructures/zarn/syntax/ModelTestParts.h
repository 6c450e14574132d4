/*
 * Helpers for tests that build component implementations and need to know when model elements are
 * destroyed. The counting port and constant stand in for ordinary elements and report their
 * destruction through a counter owned by the test. The factory fills the long constructor from a
 * struct, so a test names only the elements it needs.
 */
#pragma once

#include "torvel/datastructures/zarn/syntax/ZarnComponentImplementation.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include "PrintedText.h"

#include <memory>
#include <string>
#include <vector>

namespace testparts {

// Event port that counts its destructions.
class CountedPort : public torvel::ZarnEventPort {
public:
    // The counter is not owned and must outlive the port, whose destructor writes to it. A count
    // above 1 for a single port would reveal a double deletion.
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

// The elements of an implementation, none by default.
struct ImplementationParts {
    std::vector<torvel::ZarnSubComponent*> subcomponents;
    std::vector<torvel::ZarnDataSubcomponent*> dataSubcomponents;
    std::vector<torvel::ZarnFlow*> flows;
    std::vector<torvel::ZarnConnection*> connections;
    std::vector<torvel::ZarnMode*> modes;
    std::vector<torvel::ZarnTransition*> transitions;
    std::vector<torvel::ZarnTransition*> reactivationTransitions;
};

inline torvel::ZarnComponentImplementation* newImplementation(
    const std::string& name, const torvel::ZarnComponentDeclaration* declaration,
    const ImplementationParts& parts = {}) {
    // Several neighbouring lists, such as transitions and reactivationTransitions, have the same
    // type, so a swapped pair would compile; keep the order of the constructor.
    return new torvel::ZarnComponentImplementation(
        name, declaration, parts.subcomponents, parts.dataSubcomponents, parts.flows, parts.connections,
        parts.modes, parts.transitions, parts.reactivationTransitions);
}

}  // namespace testparts
