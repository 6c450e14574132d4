#ifndef DROVAK_PARSERS_DUMPDIAGRAM_H
#define DROVAK_PARSERS_DUMPDIAGRAM_H

// The checked form of one diagram of a decision-diagram dump, read before
// any decision-diagram variable exists.
//
// In the dump, the first element child of a "dd" element is the root: a
// constant (attribute "const_value", a number, never empty) or a "dd_node"
// with the attributes "id" and "index" and the two branches "dd_then"
// (variable 1) and "dd_else" (variable 0), in this order. A branch is a constant, a
// reference ("node_ref") to a node of the same diagram whose element has
// closed before, or holds a nested "dd_node" as its first element child;
// it is one of them only, and a constant root holds no branches.

#include "trelkin-1.5/src/VarInfo.h"

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <vector>

namespace drovak {

// A branch of a node, or the root of a diagram.
struct DumpBranch {
    bool isConstant = true;
    double value = 0.0;     // of a constant
    std::size_t node = 0;   // otherwise: position in DumpDiagram::nodes
    bool nested = false;    // the node stands inside the branch (not a reference)
};

struct DumpNode {
    unsigned index = 0;  // the variable tested, declared "ps", "ns" or "in"
    DumpBranch thenBranch;
    DumpBranch elseBranch;
};

// Nodes in the order in which their elements close: branches point only to
// earlier nodes, so building front to back builds every node once, and the
// root (when it is not a constant) is the last.
struct DumpDiagram {
    std::string type;
    DumpBranch root;
    std::vector<DumpNode> nodes;
};

enum class DumpValues {
    BOOLEAN,  // a set: a NaN leaf is refused (a constant root may be NaN)
    STATES,   // a set of states: as BOOLEAN, and only "ps" variables are tested
    RATES     // rates: every constant is a finite number of 0 or more
};

// Checks the diagram of a "dd" element against the variable table; every
// fault is a trelkin::ParseError naming what is wrong. The walk keeps its
// own stack, so deeply nested documents cannot exhaust the call stack.
DumpDiagram readDumpDiagram(const xmlNode& dd, const trelkin::VarInfoTable& table, DumpValues values);

}  // namespace drovak

#endif
