/*
 * Sorts the assignments between data slots so that a single pass can bring them up to date, and
 * tracks which of them currently count. Building makes one node per flow, links writer to reader
 * wherever an assignment refers to another flow's target, then derives the order by walking back
 * from flows that nobody reads. A freshly built graph has all flows flagged active, so
 * updateTopology() must run before the first propagation and again after a change of mode or
 * activity. The nodes vector owns the flows; edaFlows and the two sets in each node only point
 * into it.
 */
#include "torvel/datastructures/eda/DD.h"

#include "torvel/datastructures/eda/EDA.h"
#include "torvel/datastructures/eda/EDANetwork.h"
#include "torvel/datastructures/eda/TopologyFile.h"
#include "torvel/datastructures/zarn/realisation/RealisedFlow.h"
#include "torvel/datastructures/zarn/realisation/RealisedVariable.h"
#include "torvel/datastructures/zarn/realisation/ZarnComponentRealisation.h"
#include "torvel/datastructures/zarn/realisation/model_exception.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"

#include <log4cplus/logger.h>

#include <algorithm>
#include <map>

namespace torvel {

namespace {

const StepLogger& ddLogger() {
    static const StepLogger logger("root.eda.network.dd");
    return logger;
}

template <class Write>
void logDd(log4cplus::LogLevel level, int line, const Write& write) {
    logMessage(ddLogger(), level, __FILE__, line, write);
}

}  // namespace

// The numbers must be set and distinct before a node enters a FlowSet: two nodes with equal
// numbers would count as one and the second insert would be dropped.
bool DD::ByCreation::operator()(const EDAFlow* left, const EDAFlow* right) const {
    return left->creation < right->creation;
}

DD::DD(const EDANetwork* network) {
    buildTopology(network);
}

DD::~DD() = default;

void DD::buildTopology(const EDANetwork* network) {
    nodes.clear();
    edaFlows.clear();
    for (EDA* eda : network->edas) {
        for (const RealisedFlow* flow : eda->realisation->flows) {
            // The size is read before the push, so creation counts from 0. Each flow has its own
            // allocation, which keeps the raw pointers in edaFlows and in the sets valid while
            // nodes grows.
            nodes.push_back(std::make_unique<EDAFlow>(EDAFlow{eda, flow, {}, {}, true, nodes.size()}));
            edaFlows.push_back(nodes.back().get());
        }
    }
    for (EDAFlow* writer : edaFlows) {
        const RealisedVariable* target = writer->flow->target();
        const ValueReference written(target->type(), target->index);
        // The inner loop also meets the writer itself, so a flow that reads its own target becomes
        // its own dependent.
        for (EDAFlow* reader : edaFlows) {
            if (reader->flow->refsInAssignment().count(written) != 0) {
                reader->dependsOn.insert(writer);
                writer->dependents.insert(reader);
            }
        }
    }
    updateTopology(true);
}

void DD::updateTopology(bool relevel) {
    if (relevel) {
        computeOrder();
    } else {
        computeActiveFlags();
    }
}

void DD::updateTopology() {
    updateTopology(false);
}

// Walks from readers to writers, one level per round, and lets a later round overwrite an earlier
// level. If A feeds B and C, and B feeds C, round 0 gives C level 0, round 1 gives A and B level
// 1, and round 2 raises A to 2; the order becomes A, B, C.
void DD::computeOrder() {
    FlowSet current;
    for (EDAFlow* node : edaFlows) {
        const bool read = std::any_of(node->dependents.begin(), node->dependents.end(),
                                      [](const EDAFlow* dependent) { return dependent->active; });
        if (!read) {
            current.insert(node);
        }
    }
    // A node keeps the deepest level at which it is reached: every flow
    // ends above all flows that read its target.
    std::map<const EDAFlow*, int, ByCreation> levels;
    for (int level = 0; !current.empty(); ++level) {
        // Levels 0 to 127 pass. Around a cycle the next set never becomes empty, so this bound is
        // what ends the loop.
        if (level >= MAX_LEVELS) {
            throw model_exception("Dataflow topology level > " + std::to_string(MAX_LEVELS) + ", possible cycle");
        }
        FlowSet next;
        for (EDAFlow* node : current) {
            levels[node] = level;
            next.insert(node->dependsOn.begin(), node->dependsOn.end());
        }
        current.swap(next);
    }
    if (ddLogger().isEnabledFor(log4cplus::DEBUG_LOG_LEVEL)) {
        logDd(log4cplus::DEBUG_LOG_LEVEL, __LINE__, [](std::ostream& message) { message << "DD: Flow level map:"; });
        for (const auto& [node, level] : levels) {
            // The copies are needed because a lambda cannot portably capture structured bindings
            // by name.
            logDd(log4cplus::DEBUG_LOG_LEVEL, __LINE__, [node = node, level = level](std::ostream& message) {
                message << "    ";
                node->flow->print(message) << " :: " << level;
            });
        }
    }

    // Flows of equal level keep their creation order.
    const auto levelOf = [&levels](const EDAFlow* node) {
        const auto found = levels.find(node);
        return found != levels.end() ? found->second : 0;
    };
    // edaFlows may still be in an earlier evaluation order, so creation order is restored first
    // for the stable sort to preserve.
    std::sort(edaFlows.begin(), edaFlows.end(), ByCreation());
    std::stable_sort(edaFlows.begin(), edaFlows.end(), [&levelOf](const EDAFlow* left, const EDAFlow* right) {
        return levelOf(left) > levelOf(right);
    });
    if (ddLogger().isEnabledFor(log4cplus::DEBUG_LOG_LEVEL)) {
        logDd(log4cplus::DEBUG_LOG_LEVEL, __LINE__,
              [](std::ostream& message) { message << "DD: Flow evaluation order:"; });
        for (const EDAFlow* node : edaFlows) {
            logDd(log4cplus::DEBUG_LOG_LEVEL, __LINE__, [node](std::ostream& message) {
                message << "    ";
                node->flow->print(message);
            });
        }
    }
}

void DD::computeActiveFlags() {
    for (EDAFlow* node : edaFlows) {
        node->active = false;
        const EDA& eda = *node->eda;
        if (!eda.active) {
            continue;
        }
        // An empty mode list means the flow holds in every mode, so the automaton's activity alone
        // decides.
        if (node->flow->activeIn().empty()) {
            node->active = true;
            continue;
        }
        const std::vector<const RealisedFlow*>& held = eda.realisation->flowsByMode.at(eda.currentMode);
        node->active = std::find(held.begin(), held.end(), node->flow) != held.end();
    }
}

// Relies on the order from computeOrder: a reader applied before its writer would use the old
// value, as nothing is applied twice.
void DD::propagateValuesAlongDependencies() {
    for (const EDAFlow* node : edaFlows) {
        if (!node->active) {
            continue;
        }
        logDd(log4cplus::TRACE_LOG_LEVEL, __LINE__, [node](std::ostream& message) {
            message << "DD: Apply: ";
            node->flow->print(message);
        });
        node->flow->applyAssignment();
    }
}

void DD::writeTopology(std::ostream& stream) const {
    std::map<const EDAFlow*, std::size_t> numbers;
    for (const EDAFlow* node : edaFlows) {
        // Numbers start at 1 and follow evaluation order. The map is only used for lookups, so its
        // ordering by address does not show in the output.
        numbers.emplace(node, numbers.size() + 1);
    }
    stream << "digraph EC {\n";
    for (const EDAFlow* node : edaFlows) {
        stream << ' ' << numbers.at(node) << "[label=\"";
        node->flow->print(stream) << "\" color=" << (node->active ? "green" : "red") << "];\n";
    }
    for (const EDAFlow* node : edaFlows) {
        for (const EDAFlow* dependent : node->dependents) {
            stream << numbers.at(node) << "->" << numbers.at(dependent) << '\n';
        }
    }
    stream << "}\n";
}

void DD::saveTopology() const {
    writeTopologyFile("DD_output.txt", [this](std::ostream& stream) { writeTopology(stream); });
}

}  // namespace torvel
