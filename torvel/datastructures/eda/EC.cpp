/*
 * Works out which automata and ports an event reaches. Building turns ports into nodes of a graph,
 * with edges for connections and for components that use a subcomponent's port directly; nodes
 * refer to each other by index into paths. updateTopology must follow building and every change of
 * mode or activity, since it decides which edges an event may take. getTargets then finds the
 * start node of a port and walks the active edges depth first. The walk keeps its marks in members
 * shared by all calls, so two walks on one object must not overlap.
 */
#include "torvel/datastructures/eda/EC.h"

#include "torvel/datastructures/eda/EDA.h"
#include "torvel/datastructures/eda/EDANetwork.h"
#include "torvel/datastructures/eda/TopologyFile.h"
#include "torvel/datastructures/zarn/realisation/RealisedConnection.h"
#include "torvel/datastructures/zarn/realisation/RealisedPort.h"
#include "torvel/datastructures/zarn/realisation/RealisedTransition.h"
#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"
#include "torvel/datastructures/zarn/syntax/ZarnEventPort.h"

#include <algorithm>
#include <functional>

namespace torvel {

namespace {

bool isOut(const RealisedEventPort* port) {
    return port->eventPort->direction == PortOut;
}

// A null connection marks a direct edge. Looking at the front is enough, because buildTopology
// puts a direct edge before the connection edges of its node.
bool hasDirectEdge(const EC::ConnPath& node) {
    return !node.edges.empty() && node.edges.front().connection == nullptr;
}

}  // namespace

bool EC::ByPortId::operator()(const RealisedEventPort* left, const RealisedEventPort* right) const {
    return left->id < right->id;
}

EC::EC(const EDANetwork* network) {
    buildTopology(network);
    // Edges are created active, so without this call connections of other modes would carry
    // events.
    updateTopology();
}

EC::~EC() = default;

// The passes depend on each other: connections need the index of every port, direct use needs
// those same nodes, and the start tables at the end need the final portPaths and paths.
void EC::buildTopology(const EDANetwork* network) {
    portPaths.clear();
    paths.clear();
    triggers.clear();
    sourceTransitions.clear();
    std::map<const RealisedEventPort*, std::size_t> allPortPaths;

    // Every port of every automaton; events of out ports start there.
    for (EDA* eda : network->edas) {
        for (const RealisedEventPort* port : eda->realisation->eventPorts) {
            // The index is taken before the push and stays valid as paths grows, which a pointer
            // to the node would not.
            allPortPaths[port] = paths.size();
            if (isOut(port)) {
                portPaths[port] = paths.size();
            }
            paths.push_back(ConnPath{eda, port, {}, true});
        }
    }
    // Connections, in network order and each component's order.
    for (EDA* eda : network->edas) {
        for (const RealisedConnection* connection : eda->realisation->connections) {
            const auto source = allPortPaths.find(connection->source);
            const auto target = allPortPaths.find(connection->target);
            // A connection with an end outside the network's automata gets no edge.
            if (source != allPortPaths.end() && target != allPortPaths.end()) {
                paths[source->second].edges.push_back(Edge{eda, connection, target->second, true});
            }
        }
    }
    // A component on a port of its subcomponent: it listens to an out port
    // and drives an in port.
    for (EDA* eda : network->edas) {
        for (const RealisedTransition* transition : eda->realisation->transitions) {
            const RealisedEventPort* port = transition->trigger;
            if (transition->hasDirectCommunicationTrigger()) {
                const auto own = allPortPaths.find(port);
                if (own == allPortPaths.end()) {
                    continue;
                }
                const auto start = portPaths.find(port);
                // The port already has its direct node from an earlier transition, so several
                // transitions on one port share it. This works for both directions: an out port
                // starts at its own node, whose front edge is then direct, and an in port starts
                // at the direct node made below.
                if (start != portPaths.end() && hasDirectEdge(paths[start->second])) {
                    continue;
                }
                const std::size_t direct = paths.size();
                // This second node has the same port but belongs to the component that uses it, so
                // a walk reports both automata. The push may move the elements of paths, which is
                // why references into it are taken only afterwards.
                paths.push_back(ConnPath{eda, port, {}, true});
                if (isOut(port)) {
                    std::vector<Edge>& edges = paths[own->second].edges;
                    // Inserting at the front keeps hasDirectEdge valid and makes the listening
                    // component come before the connected ports in the result.
                    edges.insert(edges.begin(), Edge{nullptr, nullptr, direct, true});
                } else {
                    // Events on an in port start at the component that drives it and then pass to
                    // the subcomponent that owns it.
                    paths[direct].edges.push_back(Edge{nullptr, nullptr, own->second, true});
                    portPaths.emplace(port, direct);
                }
            } else if (port->nonblocking && isOut(port) && portPaths.count(port) == 0) {
                portPaths[port] = paths.size();
                paths.push_back(ConnPath{eda, port, {}, false});
            }
        }
    }
    for (const auto& [port, node] : portPaths) {
        triggers.emplace_back(paths[node].eda, port);
    }
    for (EDA* eda : network->edas) {
        for (const RealisedTransition* transition : eda->realisation->transitions) {
            const auto start = portPaths.find(transition->trigger);
            // A transition is a source only in the automaton where its port's events start. When a
            // parent drives a subcomponent's in port, the parent's transition qualifies and the
            // subcomponent's own transition on that port does not.
            if (start != portPaths.end() && paths[start->second].eda == eda) {
                sourceTransitions.emplace_back(eda, transition);
            }
        }
    }
    startNodes.assign(portPaths.begin(), portPaths.end());
    // Sorted by address for the binary search in startNode, which must use the same comparison;
    // std::less orders unrelated pointers, where a plain < need not.
    std::sort(startNodes.begin(), startNodes.end(), [](const auto& left, const auto& right) {
        return std::less<const RealisedEventPort*>()(left.first, right.first);
    });
    // The ids of a realisation's ports are small and distinct; where two
    // ports share one, or one is too large for the table, the search above
    // decides.
    startNodeById.clear();
    startsBeyondIds = false;
    // Keeps the table in proportion to the graph: with 9 nodes the limit is 100, so a port with id
    // 100 is found by search instead.
    const std::size_t idLimit = 4 * paths.size() + 64;
    for (const auto& [port, node] : startNodes) {
        if (port->id >= idLimit) {
            startsBeyondIds = true;
            continue;
        }
        if (port->id >= startNodeById.size()) {
            startNodeById.resize(port->id + std::size_t{1}, noNode);
        }
        // If two start ports share an id, the later one takes the slot and startNode notices the
        // mismatch for the other.
        startNodeById[port->id] = node;
    }
    visits.assign(paths.size(), Unvisited);
    entryOf.assign(paths.size(), 0);
    visitedNodes.clear();
}

std::size_t EC::startNode(const RealisedEventPort* port) const {
    // No port of that id starts events, or this one does; otherwise another
    // port has the same id and the search decides.
    if (port->id < startNodeById.size()) {
        const std::size_t node = startNodeById[port->id];
        if (node == noNode || paths[node].port == port) {
            return node;
        }
    } else if (!startsBeyondIds) {
        return noNode;
    }
    const auto found = std::lower_bound(
        startNodes.begin(), startNodes.end(), port,
        [](const std::pair<const RealisedEventPort*, std::size_t>& entry, const RealisedEventPort* wanted) {
            return std::less<const RealisedEventPort*>()(entry.first, wanted);
        });
    return found != startNodes.end() && found->first == port ? found->second : noNode;
}

// An edge is usable only if the automata at both ends are active. A connection also needs its
// declaring automaton to be active and in a mode that holds the connection; a direct edge has no
// such condition.
void EC::updateTopology() {
    for (ConnPath& node : paths) {
        for (Edge& edge : node.edges) {
            edge.active = false;
        }
        if (!node.eda->active) {
            continue;
        }
        for (Edge& edge : node.edges) {
            // A switched-off automaton takes no part in any event.
            if (!paths[edge.target].eda->active) {
                continue;
            }
            if (edge.connection == nullptr) {
                edge.active = true;
                continue;
            }
            const EDA& declarer = *edge.declarer;
            if (declarer.active) {
                const std::vector<const RealisedConnection*>& held =
                    declarer.realisation->connectionsByMode.at(declarer.currentMode);
                edge.active = std::find(held.begin(), held.end(), edge.connection) != held.end();
            }
        }
    }
}

std::vector<EC::Target> EC::getTargets(const RealisedEventPort* port) const {
    std::vector<Target> result;
    getTargets(port, result);
    return result;
}

// The first entry is the start port itself, never passive; a port that starts no events gives an
// empty result. Clearing result first matters to visit, which stores positions in it.
void EC::getTargets(const RealisedEventPort* port, std::vector<Target>& result) const {
    result.clear();
    const std::size_t start = startNode(port);
    if (start == noNode) {
        return;
    }
    const ConnPath& first = paths[start];
    if (first.edges.empty()) {
        // An event that reaches no other port: nothing to walk.
        result.emplace_back(first.eda, first.port, false);
        return;
    }
    visit(result, start, false);
    // Resets only the nodes this walk touched, so the cost follows the size of the walk and not of
    // the graph.
    for (const std::size_t node : visitedNodes) {
        visits[node] = Unvisited;
    }
    visitedNodes.clear();
}

// A node is entered once, and a second time only to turn a passive entry
// into a non-passive one; passivity never decreases along a path, so a
// node on the current path is never entered again and cycles end.
void EC::visit(std::vector<Target>& result, std::size_t node, bool passive) const {
    const Visit seen = visits[node];
    if (seen == VisitedActive || (seen == VisitedPassive && passive)) {
        return;
    }
    if (seen == VisitedPassive) {
        // Suppose A has a passive edge to B, then a normal one to C, and C leads to B. B is first
        // listed as passive; on arrival through C its entry is changed in place, giving A, B, C
        // without a duplicate. The edges of B are then walked again, so that what lies behind it
        // also loses the passive mark.
        std::get<2>(result[entryOf[node]]) = false;
    } else {
        entryOf[node] = result.size();
        visitedNodes.push_back(node);
        result.emplace_back(paths[node].eda, paths[node].port, passive);
    }
    visits[node] = passive ? VisitedPassive : VisitedActive;
    for (const Edge& edge : paths[node].edges) {
        if (edge.active) {
            visit(result, edge.target, passive || (edge.connection != nullptr && edge.connection->isPassive()));
        }
    }
}

void EC::writeTopology(std::ostream& stream) const {
    std::vector<std::size_t> numbers(paths.size(), 0);
    std::size_t next = 1;
    for (std::size_t node = 0; node < paths.size(); ++node) {
        // Nodes that are not drawn use up no number and keep 0. No edge leads to them, so 0 does
        // not appear as an edge target.
        if (paths[node].drawn) {
            numbers[node] = next++;
        }
    }
    stream << "digraph EC {\n";
    for (std::size_t node = 0; node < paths.size(); ++node) {
        if (paths[node].drawn) {
            stream << ' ' << numbers[node] << "[label=\"" << paths[node].port->identifier() << "\" color=\""
                   << (paths[node].eda->active ? "green" : "red") << "\"]\n";
        }
    }
    for (std::size_t node = 0; node < paths.size(); ++node) {
        if (!paths[node].drawn) {
            continue;
        }
        for (const Edge& edge : paths[node].edges) {
            stream << numbers[node] << "->" << numbers[edge.target] << '[';
            if (edge.connection != nullptr) {
                if (edge.connection->isPassive()) {
                    stream << " style=dotted";
                }
                stream << " label=\"";
                edge.connection->print(stream) << '"';
            }
            stream << (edge.active ? " color=green" : " color=red") << "]\n";
        }
    }
    stream << "}\n";
}

void EC::saveTopology() const {
    writeTopologyFile("EC_output.txt", [this](std::ostream& stream) { writeTopology(stream); });
}

}  // namespace torvel
