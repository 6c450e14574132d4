#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

namespace torvel {

class EDA;
class EDANetwork;
class RealisedConnection;
class RealisedEventPort;
class RealisedTransition;

// Which automata take part when an event port fires. The graph over the
// event ports of all automata is built once: event connections join ports,
// and a component that reacts to or drives a port of its subcomponent has a
// node of its own for that port, joined to the subcomponent's node by a
// direct edge. Afterwards only the edge flags follow the modes and activity
// of the automata: an edge holds while the automata at both of its ends are
// active and, for a connection, while the declaring component is in a mode
// that has it.
class EC {
public:
    // (automaton, port, passive): the automaton takes part on the port; a
    // passive connection lies on the way there.
    using Target = std::tuple<EDA*, const RealisedEventPort*, bool>;

    struct Edge {
        EDA* declarer;                         // null for a direct edge
        const RealisedConnection* connection;  // null for a direct edge
        std::size_t target;                    // index into paths
        bool active;
    };
    // A port on behalf of an automaton, with its outgoing edges: the direct
    // edge first, then the connection edges by declaring automaton (network
    // order) and connection (the component's order).
    struct ConnPath {
        EDA* eda;
        const RealisedEventPort* port;
        std::vector<Edge> edges;
        bool drawn;  // false for the lone trigger nodes, which have no edges
    };
    // Ports in id order: the order of the triggers and of the drawing.
    struct ByPortId {
        bool operator()(const RealisedEventPort* left, const RealisedEventPort* right) const;
    };

    explicit EC(const EDANetwork* network);
    virtual ~EC();
    EC(const EC&) = delete;
    EC& operator=(const EC&) = delete;

    void buildTopology(const EDANetwork* network);
    // Recomputes every edge flag from the automata's activity and modes.
    void updateTopology();

    // Every (automaton, port) reached from `port` over active edges,
    // depth-first in edge order, starting with the port's own entry (never
    // passive). Each node is listed once, as passive only when every way to
    // it crosses a passive connection. Empty for a port from which no event
    // starts.
    std::vector<Target> getTargets(const RealisedEventPort* port) const;
    // The same into `result` (cleared first), reusing its storage.
    void getTargets(const RealisedEventPort* port, std::vector<Target>& result) const;
    // Whether events can start at the port.
    bool startsEvents(const RealisedEventPort* port) const { return startNode(port) != noNode; }

    // The ports at which events start, each with the automaton that starts
    // them, in port id order.
    const std::vector<std::pair<EDA*, const RealisedEventPort*>>& getTriggers() const { return triggers; }
    // The transitions that start events: triggered by a port at which their
    // own automaton starts events; in network and transition order.
    const std::vector<std::pair<EDA*, const RealisedTransition*>>& getSourceTransitions() const {
        return sourceTransitions;
    }

    // Writes the graph in Graphviz form to "EC_output.txt" in the working
    // directory; a file that cannot be written is said on standard error.
    void saveTopology() const;
    void writeTopology(std::ostream& stream) const;

    std::map<const RealisedEventPort*, std::size_t, ByPortId> portPaths;  // where each event starts
    std::vector<ConnPath> paths;
    std::vector<std::pair<EDA*, const RealisedEventPort*>> triggers;
    std::vector<std::pair<EDA*, const RealisedTransition*>> sourceTransitions;

private:
    enum Visit : unsigned char { Unvisited, VisitedPassive, VisitedActive };

    static constexpr std::size_t noNode = static_cast<std::size_t>(-1);
    // The node where events of the port start, or noNode.
    std::size_t startNode(const RealisedEventPort* port) const;

    // portPaths by the address of the port, and by the id of the port
    // (noNode where none starts there), for the look-ups of every step.
    std::vector<std::pair<const RealisedEventPort*, std::size_t>> startNodes;
    std::vector<std::size_t> startNodeById;
    // Some port that starts events has an id beyond that table.
    bool startsBeyondIds = false;

    void visit(std::vector<Target>& result, std::size_t node, bool passive) const;

    // State of one walk, reset after it.
    mutable std::vector<Visit> visits;
    mutable std::vector<std::size_t> entryOf;       // a visited node's position in the result
    mutable std::vector<std::size_t> visitedNodes;  // to reset the marks
};

}  // namespace torvel
