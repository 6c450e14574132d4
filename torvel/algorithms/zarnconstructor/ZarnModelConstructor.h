#pragma once

#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"
#include "torvel/datastructures/zarn/realisation/valuations/ValueRef.h"
#include "torvel/datastructures/zarn/syntax/ZarnPort.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace torvel {

class GlobalValuation;
class RealisedEventPort;
class RealisedMode;
class ZarnComponentImplementation;
class ZarnMode;
class ZarnTransition;

// The realised modes of a list of mode names, in the order of the names. A
// name that is not in the map throws model_exception.
std::vector<const RealisedMode*> realisedModelist(const std::vector<std::string>& names,
                                                  const std::map<const std::string, RealisedMode*>& modes);

// Turns the root implementation of a model into a tree of numbered component
// instances over a fresh value store: one value slot and one derivative slot
// per data port and data element, every guard, invariant, effect, flow and
// trajectory equation bound to the slots, data connections turned into
// flows, and what the model leaves implicit added: the ports "reset", "tau"
// and "@activation", a mode "dummy" for an implementation without modes,
// rate-0 trajectory equations, and effects that reset data on transitions.
//
// Each simulator worker makes one constructor and realises once. A model
// that cannot be realised (a name that resolves to nothing, types that do
// not fit together, an implementation that contains itself) throws
// model_exception, and nothing of the realisation is kept.
class ZarnModelConstructor {
public:
    using ModesBySyntax = std::map<const ZarnMode*, RealisedMode*>;
    using ModesByName = std::map<const std::string, RealisedMode*>;
    using SlotIndexes = ZarnComponentRealisation::SlotIndexes;

    ZarnModelConstructor();

    // The realisation of `root` as the instance "main", owned by the caller,
    // and the store it fills. Replaces the store of an earlier call; the
    // counters go on.
    std::pair<ZarnComponentRealisation*, ValuationPtr> realise(const ZarnComponentImplementation* root);
    // One instance and, through the steps below, everything inside it.
    ZarnComponentRealisation* realise_recursive(const ZarnComponentImplementation* implementation,
                                                std::string name,
                                                const std::vector<const RealisedMode*>& activeInModes,
                                                const ZarnComponentRealisation* parent);

    // The steps of one instance, in the order realise_recursive takes them.
    void realise_modes(const ZarnComponentImplementation* implementation, ZarnComponentRealisation* realisation,
                       ModesBySyntax& modesBySyntax, ModesByName& modesByName);
    void realise_ports(const ZarnComponentImplementation* implementation, ZarnComponentRealisation* realisation,
                       SlotIndexes& values, SlotIndexes& derivatives);
    void realise_data(const ZarnComponentImplementation* implementation, ZarnComponentRealisation* realisation,
                      SlotIndexes& values, SlotIndexes& derivatives, const ModesByName& modesByName);
    void realise_modes2(ZarnComponentRealisation* realisation, const ModesBySyntax& modesBySyntax);
    void realise_subcomponents(const ZarnComponentImplementation* implementation,
                               ZarnComponentRealisation* realisation, const ModesByName& modesByName);
    void realise_connections(const ZarnComponentImplementation* implementation,
                             ZarnComponentRealisation* realisation, const ModesByName& modesByName);
    void realise_flows(const ZarnComponentImplementation* implementation, ZarnComponentRealisation* realisation,
                       const ModesByName& modesByName);
    void realise_transitions(const ZarnComponentImplementation* implementation,
                             ZarnComponentRealisation* realisation, const SlotIndexes& values,
                             const ModesByName& modesByName);
    void realise_reactivations(const ZarnComponentImplementation* implementation,
                               ZarnComponentRealisation* realisation, const ModesByName& modesByName);

    unsigned int componentCounter;   // next component id
    unsigned int partCounter;        // next port or data element id, over the whole tree
    unsigned int transitionCounter;  // next transition id, over the whole tree
    ValuationPtr valuation;

private:
    // A port that realisation makes for this instance alone, with its own
    // syntax port.
    RealisedEventPort* attachImplicitPort(ZarnComponentRealisation* realisation, unsigned int syntaxId,
                                          const std::string& name, PortDirection direction, bool nonblocking);

    // The implementations being realised, outermost first.
    std::vector<const ZarnComponentImplementation*> realising;
};

}  // namespace torvel
