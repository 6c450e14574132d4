#pragma once

// A network of automata over a model built in memory, and lookups by name
// of its automata, modes, ports, transitions and values.

#include "torvel/algorithms/zarnconstructor/ZarnModelConstructor.h"
#include "torvel/datastructures/eda/EDA.h"
#include "torvel/datastructures/eda/EDANetwork.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"
#include "torvel/datastructures/zarn/realisation/valuations/GlobalValuation.h"
#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"

#include "ModelBuilder.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace testnetwork {

using namespace torvel;

// The realisation of the model's root, its store and the network over them,
// released together.
struct Network {
    explicit Network(testmodel::ModelBuilder& model) {
        auto [tree, store] = ZarnModelConstructor().realise(model.root());
        main.reset(tree);
        valuation = store;
        network = std::make_unique<EDANetwork>(main.get(), valuation);
    }

    // The automaton of the instance at the dotted path ("main.pump").
    EDA& eda(const std::string& path) const {
        for (EDA* automaton : network->edas) {
            if (automaton->identifier() == path) {
                return *automaton;
            }
        }
        throw std::out_of_range("No automaton " + path);
    }

    std::unique_ptr<ZarnComponentRealisation> main;
    ValuationPtr valuation;
    std::unique_ptr<EDANetwork> network;
};

inline const RealisedMode* modeOf(const EDA& eda, const std::string& name) {
    for (const RealisedMode* mode : eda.realisation->modes) {
        if (mode->name == name) {
            return mode;
        }
    }
    throw std::out_of_range("No mode " + name + " in " + eda.identifier());
}

inline const RealisedPart* partOf(const EDA& eda, const std::string& name) {
    const ZarnReference reference(name);
    const RealisedPart* part = eda.realisation->findIdentifier(&reference);
    if (part == nullptr) {
        throw std::out_of_range("No part " + name + " in " + eda.identifier());
    }
    return part;
}

inline const RealisedEventPort* portOf(const EDA& eda, const std::string& name) {
    const auto* port = dynamic_cast<const RealisedEventPort*>(partOf(eda, name));
    if (port == nullptr) {
        throw std::out_of_range(name + " is no event port of " + eda.identifier());
    }
    return port;
}

// The first transition of the automaton from `from` to `to`; with a
// trigger name, the first one on a port of that name.
inline const RealisedTransition* transitionOf(const EDA& eda, const std::string& from, const std::string& to,
                                              const std::string& trigger = "") {
    for (const RealisedTransition* transition : eda.realisation->transitions) {
        if (transition->source->name == from && transition->target->name == to &&
            (trigger.empty() || transition->trigger->name == trigger)) {
            return transition;
        }
    }
    throw std::out_of_range("No transition " + from + " -> " + to + " in " + eda.identifier());
}

inline const RealisedTransition* reactivationOf(const EDA& eda, const std::string& from, const std::string& to) {
    for (const RealisedTransition* transition : eda.realisation->reactivationTransitions) {
        if (transition->source->name == from && transition->target->name == to) {
            return transition;
        }
    }
    throw std::out_of_range("No reactivation " + from + " -> " + to + " in " + eda.identifier());
}

// The raw value of a data port or element of the automaton's component.
template <class T>
typename T::AssociatedDataType valueOf(const EDA& eda, const std::string& name) {
    const RealisedPart* part = partOf(eda, name);
    return eda.valuation->getValueDirect<T>(part->owner->valueRef(part));
}

template <class T>
void setValueOf(const EDA& eda, const std::string& name, const typename T::AssociatedDataType& value) {
    const RealisedPart* part = partOf(eda, name);
    eda.valuation->setValue<T>(part->owner->valueRef(part), value);
}

template <class T>
typename T::AssociatedDataType rateOf(const EDA& eda, const std::string& name) {
    const RealisedPart* part = partOf(eda, name);
    return eda.valuation->getValueDirect<T>(part->owner->valueRefTrajectory(part));
}

inline std::vector<std::string> identifiersOf(const std::vector<EDA*>& automata) {
    std::vector<std::string> names;
    for (const EDA* automaton : automata) {
        names.push_back(automaton->identifier());
    }
    return names;
}

}  // namespace testnetwork
