/*
 * Turns one decision-diagram element of an XML dump into a flat list of nodes and a root branch.
 * DiagramReader walks the nested nodes with a stack of its own and appends a node once both its
 * branches are resolved, so nested nodes come before the node that holds them. References are
 * looked up among the nodes completed so far. The variable table and the requested kind of values
 * decide which variables and constants are accepted, and the first violation ends the reading with
 * a trelkin::ParseError.
 */
#include "drovak/parsers/DumpDiagram.h"

#include "drovak/parsers/AttributeReaders.h"

#include "trelkin-1.5/src/ParseError.h"

#include <cmath>
#include <iostream>
#include <map>

namespace drovak {

namespace {

// Returns the given node itself if it is an element, so text and comments between elements are
// skipped; null when no element is left.
const xmlNode* elementFrom(const xmlNode* node) {
    while (node != nullptr && node->type != XML_ELEMENT_NODE) node = node->next;
    return node;
}

const xmlNode* firstElementChild(const xmlNode& node) { return elementFrom(node.children); }

class DiagramReader {
public:
    DiagramReader(const xmlNode& dd, const trelkin::VarInfoTable& table, DumpValues values)
        : table(table), values(values) {
        // Read before anything else, since fail quotes the type in its messages.
        diagram.type = readStringAttribute(dd, "type");
    }

    DumpDiagram read(const xmlNode& dd) {
        const xmlNode* root = firstElementChild(dd);
        if (root == nullptr) fail("has no root node");
        if (hasAttribute(*root, "const_value")) {
            // The constant would stand for the diagram, its branches unread.
            if (firstElementChild(*root) != nullptr) {
                fail("has a root that is both a constant and a node with branches, in " + describeNode(*root));
            }
            diagram.root = constant(*root, true);
        } else {
            diagram.root = walk(*root);
        }
        // Moves the result out of the member, so a reader serves for one diagram only.
        return std::move(diagram);
    }

private:
    // A node whose branches are being resolved, then-branch first.
    struct Frame {
        std::string id;
        unsigned index = 0;
        const xmlNode* branches[2] = {nullptr, nullptr};
        DumpBranch resolved[2];
        // The branch to resolve next: 0 for then, 1 for else, 2 when both are done.
        int next = 0;
    };

    [[noreturn]] void fail(const std::string& what) const {
        throw trelkin::ParseError("[ERROR] The \"" + diagram.type + "\" diagram " + what);
    }

    // The top frame is the node in progress, and the frames below it are the nodes that enclose
    // it. Suppose node a holds node b in its then-branch and a constant in its else-branch: a is
    // opened, b is opened above it, b completes at position 0 and fills a's first branch, the
    // constant fills the second, and a completes at position 1. Nesting depth costs heap memory
    // rather than call stack.
    DumpBranch walk(const xmlNode& rootNode) {
        std::vector<Frame> open;
        open.push_back(openNode(rootNode));
        DumpBranch completedNode;
        while (!open.empty()) {
            Frame& frame = open.back();
            if (frame.next == 2) {
                diagram.nodes.push_back(DumpNode{frame.index, frame.resolved[0], frame.resolved[1]});
                completedNode.isConstant = false;
                completedNode.node = diagram.nodes.size() - 1;
                // Tells a branch that holds its node from one made by reference, which does not
                // set this.
                completedNode.nested = true;
                // A later node of the same id replaces it for later references.
                completed[frame.id] = completedNode.node;
                // Destroys what frame refers to, so its id, index and branches have to be used
                // before this.
                open.pop_back();
                // The parent did not advance next when it opened this node, so next still names
                // the branch that the node fills.
                if (!open.empty()) open.back().resolved[open.back().next++] = completedNode;
                continue;
            }
            const xmlNode& branch = *frame.branches[frame.next];
            const xmlNode* nested = firstElementChild(branch);
            checkOneKind(frame, branch, nested != nullptr);
            if (hasAttribute(branch, "const_value")) {
                frame.resolved[frame.next++] = constant(branch, false);
            } else if (hasAttribute(branch, "node_ref")) {
                frame.resolved[frame.next++] = reference(frame, readStringAttribute(branch, "node_ref"));
            } else if (nested != nullptr) {
                open.push_back(openNode(*nested));  // invalidates frame
            } else {
                fail("has a branch of node \"" + frame.id + "\" that is neither a constant, a reference nor a node");
            }
        }
        // The bottom frame is the last to complete, so this is the root node.
        return completedNode;
    }

    // One of the kinds would stand for the branch, the others unread.
    void checkOneKind(const Frame& frame, const xmlNode& branch, bool holdsNode) const {
        std::vector<const char*> kinds;
        if (hasAttribute(branch, "const_value")) kinds.push_back("a constant");
        if (hasAttribute(branch, "node_ref")) kinds.push_back("a reference");
        if (holdsNode) kinds.push_back("a node");
        // A branch of no kind passes here and is reported by walk.
        if (kinds.size() < 2) return;
        const std::string what = kinds.size() == 2
                                     ? std::string("both ") + kinds[0] + " and " + kinds[1]
                                     : std::string(kinds[0]) + ", " + kinds[1] + " and " + kinds[2] + " at once";
        fail("has a branch of node \"" + frame.id + "\" that is " + what + ", in " + describeNode(branch));
    }

    Frame openNode(const xmlNode& element) {
        if (elementName(element) != "dd_node") {
            fail("has the element \"" + elementName(element) + "\" where a \"dd_node\" is expected");
        }
        Frame frame;
        frame.id = readStringAttribute(element, "id");
        frame.index = readIntAttribute(element, "index");
        // Has to precede the next check, which reads the table at this index without testing the
        // range.
        checkDeclared(frame.index);
        if (values == DumpValues::STATES && table[frame.index].type != trelkin::VAR_PRESENT) {
            fail("is a set of states, but its node \"" + frame.id + "\" tests the variable \"" +
                 table[frame.index].name + "\" with index " + std::to_string(frame.index) +
                 ", which is not a \"ps\" variable");
        }
        const xmlNode* thenBranch = firstElementChild(element);
        const xmlNode* elseBranch = thenBranch == nullptr ? nullptr : elementFrom(thenBranch->next);
        // Each pointer is tested for null before its name is read; the last condition refuses a
        // third element.
        if (thenBranch == nullptr || elementName(*thenBranch) != "dd_then" || elseBranch == nullptr ||
            elementName(*elseBranch) != "dd_else" || elementFrom(elseBranch->next) != nullptr) {
            fail("has a node \"" + frame.id + "\" whose children are not \"dd_then\" and \"dd_else\", in this order");
        }
        frame.branches[0] = thenBranch;
        frame.branches[1] = elseBranch;
        return frame;
    }

    void checkDeclared(unsigned index) const {
        if (index < table.size()) {
            const std::int32_t type = table[index].type;
            if (type == trelkin::VAR_PRESENT || type == trelkin::VAR_NEXT || type == trelkin::VAR_ACTION) return;
        }
        // An index beyond the table has no entry to take a name from, so the message shows an
        // empty one.
        const std::string name = index < table.size() ? table[index].name : std::string();
        std::cerr << "\n[ERROR] Variable \"" << name << "\" with index " << index
                  << " has not been declared properly!" << std::endl;
        throw trelkin::ParseError("[ERROR] Variable has not been declared properly!");
    }

    DumpBranch reference(const Frame& frame, const std::string& target) const {
        // A node is entered only after both its branches are resolved, so a reference leads to an
        // earlier position in diagram.nodes and cannot form a cycle.
        const auto found = completed.find(target);
        if (found == completed.end()) {
            fail("has a node \"" + frame.id + "\" that refers to \"" + target +
                 "\", which names no node completed before it");
        }
        DumpBranch branch;
        branch.isConstant = false;
        branch.node = found->second;
        return branch;
    }

    // For RATES, negative, infinite and NaN values are refused. Otherwise only NaN is refused, and
    // only below the root: a root constant may be NaN, and infinities pass anywhere.
    DumpBranch constant(const xmlNode& element, bool isRoot) const {
        DumpBranch branch;
        const std::string text = readStringAttribute(element, "const_value");
        // Read as 0, it would be a value that the dump never gave.
        if (text.find_first_not_of(" \t\n\r\f\v") == std::string::npos) {
            fail("holds a constant whose \"const_value\" is empty, in " + describeNode(element));
        }
        branch.value = readDoubleAttribute(element, "const_value");
        if (values == DumpValues::RATES) {
            if (!std::isfinite(branch.value) || branch.value < 0) {
                fail("holds the rate \"" + text + "\", which is not a finite number of 0 or more, in " +
                     describeNode(element));
            }
        } else if (std::isnan(branch.value) && !isRoot) {
            fail("holds the constant \"" + text + "\", which is not a number");
        }
        return branch;
    }

    // Held by reference, so the table must outlive the reader; readDumpDiagram uses the reader
    // only as a temporary.
    const trelkin::VarInfoTable& table;
    const DumpValues values;
    DumpDiagram diagram;
    std::map<std::string, std::size_t> completed;  // node id -> position in diagram.nodes
};

}  // namespace

DumpDiagram readDumpDiagram(const xmlNode& dd, const trelkin::VarInfoTable& table, DumpValues values) {
    return DiagramReader(dd, table, values).read(dd);
}

}  // namespace drovak
