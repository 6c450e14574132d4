#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

namespace torvel {

class EDA;
class EDANetwork;
class RealisedFlow;

// The data flows of a whole network in dependency order. A flow that reads
// the target slot of another is applied after it; every flow gets a level,
// the length of its longest chain of readers, and the flows are applied by
// decreasing level. The graph and the order are fixed when the network is
// made; afterwards only the active flags follow the modes and activity of
// the automata.
class DD {
public:
    struct EDAFlow;
    // Flows in the order they were made (network order, then the order of
    // each component's flows), so that nothing depends on addresses.
    struct ByCreation {
        bool operator()(const EDAFlow* left, const EDAFlow* right) const;
    };
    using FlowSet = std::set<EDAFlow*, ByCreation>;

    struct EDAFlow {
        EDA* eda;  // the automaton whose component declares the flow
        const RealisedFlow* flow;
        FlowSet dependsOn;   // flows whose target this one reads
        FlowSet dependents;  // flows that read this one's target
        bool active;
        std::size_t creation;
    };

    // The chain of readers a flow may head is at most this long; a longer
    // one (a cycle of flows, in practice) refuses the model.
    static constexpr int MAX_LEVELS = 128;

    // Builds the graph and the order; a cycle of flows reachable from a flow
    // that nothing reads throws model_exception.
    explicit DD(const EDANetwork* network);
    ~DD();
    DD(const DD&) = delete;
    DD& operator=(const DD&) = delete;

    void buildTopology(const EDANetwork* network);
    // true: levels and evaluation order; false: the active flags only.
    void updateTopology(bool relevel);
    void updateTopology();
    // Applies every active flow once, in evaluation order.
    void propagateValuesAlongDependencies();
    // Whether the network has any flow at all.
    bool hasFlows() const { return !edaFlows.empty(); }
    // Writes the graph in Graphviz form to "DD_output.txt" in the working
    // directory; a file that cannot be written is said on standard error.
    void saveTopology() const;
    void writeTopology(std::ostream& stream) const;

    std::vector<EDAFlow*> edaFlows;  // in evaluation order

private:
    void computeOrder();
    void computeActiveFlags();

    std::vector<std::unique_ptr<EDAFlow>> nodes;  // in creation order
};

}  // namespace torvel
