/*
 * Turns an XML dump into an interactive Markov chain in stages, run in a fixed order by parse. The
 * document is loaded and its attribute values resolved, the parts are located, and the
 * declarations become a gap-free table indexed by variable. Each diagram is then copied into a
 * checked list of nodes, and from there on the XML tree is no longer read. Only after a variable
 * order has been found does the manager get its variables. The node lists are then built into BDDs
 * and ADDs, combined into the system and reordered for refinement. The stages pass their results
 * through members, so each relies on the ones before it.
 */
#include "drovak/parsers/SMVParser.h"

#include "drovak/parsers/AttributeReaders.h"
#include "drovak/xmlinput/AttributeValues.h"
#include "drovak/xmlinput/EntityReferences.h"
#include "drovak/xmlinput/ParserErrors.h"

#include "sevrin/internal/NiceImc.h"

#include "trelkin-1.5/src/ComputeCube.h"
#include "trelkin-1.5/src/NumberDiagrams.h"
#include "trelkin-1.5/src/ParseError.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cassert>
#include <iomanip>
#include <iostream>
#include <map>

namespace drovak {

namespace {

// Frees the parser context only. The document read with it is held separately in mDocument, so it
// outlives the context.
struct ParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// Set when the document being read declares an entity. A dump needs none,
// and with the size limits lifted nested entities could expand without
// bound, so the first declaration stops the parser.
thread_local bool entityDeclared = false;

// Takes the place of libxml2's own handler, so the declaration is not stored. A C callback can
// neither return a failure nor throw through the parser, so the flag tells readDocument why
// parsing stopped.
void refuseEntityDeclaration(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    entityDeclared = true;
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

bool isElement(const xmlNode& node) { return node.type == XML_ELEMENT_NODE; }

// Written, a rate past the largest double would read "inf", and so would
// the total rate out of a state for the tools that read the chain. The
// chain's rates add up over the actions from one state to another, and a
// minimisation adds up those into the states that it merges.
[[noreturn]] void refuseRatesPastTheLargestDouble(const std::string& path) {
    throw trelkin::ParseError("[ERROR] The rates out of a state, over its actions and targets, add up past the "
                              "largest double (about 1.8e308): " +
                              path);
}

// Spells a type as the dump does, for the messages of checkPartners, which asks only for the two
// types that have partners.
const char* typeText(std::int32_t type) {
    switch (type) {
        case trelkin::VAR_PRESENT:
            return "ps";
        case trelkin::VAR_NEXT:
            return "ns";
        default:
            return "";
    }
}

}  // namespace

void SMVParser::DocumentDeleter::operator()(xmlDoc* document) const { xmlFreeDoc(document); }

// The manager starts without variables; createBDDVariables adds them once the dump has passed its
// checks. The 0 for the memory limit leaves the limit to CUDD.
SMVParser::SMVParser(unsigned verbosity) : mManager(new Cudd(0, 0, 256, 262144, 0)), mVerbosity(verbosity) {}

SMVParser::~SMVParser() = default;

const trelkin::VarInfoTable& SMVParser::getVariableTable() const { return varinfo; }

const std::vector<unsigned>& SMVParser::getConstructionOrder() const { return mConstructionOrder; }

const std::vector<unsigned>& SMVParser::getRefinementOrder() const { return mRefinementOrder; }

// Shares ownership, so the manager can outlive the reader.
boost::shared_ptr<Cudd> SMVParser::getManager() const { return mManager; }

// Flushed because the text ends without a newline; otherwise it could stay in the buffer until the
// slow step it announces is over.
void SMVParser::info(const char* text) const {
    if (mVerbosity >= 1) std::cout << text << std::flush;
}

// Ends the line that info left open.
void SMVParser::finished() const {
    if (mVerbosity >= 1) std::cout << "finished." << std::endl;
}

sevrin::ImcInterface* SMVParser::parse(const std::string& path, const std::map<std::string, unsigned>& labels) {
    // The document and libxml2's global state go on every way out.
    struct Release {
        SMVParser& parser;
        ~Release() { parser.cleanUp(); }
    } release{*this};

    // The pointers that findParts collects lead into this document, so it has to stay loaded until
    // readDiagrams has copied what it needs.
    readDocument(path);
    info("[INFO] Searching the input file ... ");
    findParts();
    checkSystem();
    finished();

    // Everything is checked before the manager gets its first variable.
    info("[INFO] Creating BDD variables ... ");
    // The order of these calls matters. checkPartners proves that the "corr" indices lie in the
    // table, and addMissingVariables then uses them unchecked. The diagrams are checked against
    // the completed table, and the variable order needs both the "trans" diagram and the auxiliary
    // partners.
    parseVariableInformation();
    checkPartners();
    addMissingVariables();
    readDiagrams();
    createVariableOrder();
    createBDDVariables();
    // The order is set while the manager holds no diagrams yet, so nothing has to be rebuilt, and
    // the diagrams then grow in an order taken from the dump.
    reorder(mConstructionOrder);
    finished();

    info("[INFO] Building Trelkin IMC ... ");
    const trelkin::IMC system = createImc(path);
    finished();

    info("[INFO] Building atomic proposition BDDs ... ");
    const std::map<unsigned, BDD> labelSets = buildLabelSets(labels);
    finished();

    info("[INFO] Changing the variable order for refinement ... ");
    // Waits until the system and the label sets are built, since the construction order is meant
    // for building them. From here on the existing diagrams are rearranged, not rebuilt.
    reorder(mRefinementOrder);
    finished();
    if (mVerbosity >= 2) printVariableInformation();

    info("[INFO] Building the state-labeled IMC ... ");
    // Held by a unique_ptr so that the chain is freed if setting the handler throws; release then
    // hands it to the caller.
    auto chain = std::make_unique<sevrin::internal::NiceImc>(mManager, system, labelSets);
    // The path is captured by value because the handler can run long after parse has returned and
    // its argument is gone.
    chain->setRateOverflowHandler([path] { refuseRatesPastTheLargestDouble(path); });
    finished();
    return chain.release();
}

// Leaves mDocument and mRoot set, or throws a ParseError with the document already freed. The
// reasons for a failure are tested from the most specific, so that a refused entity is not
// reported as a file that merely failed to load.
void SMVParser::readDocument(const std::string& path) {
    const std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(xmlNewParserCtxt());
    if (!context) throw trelkin::ParseError("[ERROR] Could not load file");
    // Set on this context's own handler table, so other parsers are not affected.
    context->sax->entityDecl = refuseEntityDeclaration;
    // The flag belongs to the thread, not to the reader, so one left set by an earlier document
    // would refuse this one.
    entityDeclared = false;
    // The size limits are lifted for large dumps; there is no network access
    // and no entity substitution. An entity that a dump refers to can only
    // be declared in a document type of another file, which is not read:
    // what the reference stands for would be dropped.
    const EntityReferenceWatch references(*context);
    // Dropping blank text matters later: parseVariableInformation takes each child of "variables"
    // for a declaration, and the indentation between them would be refused.
    mDocument.reset(
        xmlCtxtReadFile(context.get(), path.c_str(), nullptr, XML_PARSE_NOBLANKS | XML_PARSE_HUGE | XML_PARSE_NONET));
    if (entityDeclared) {
        mDocument.reset();
        throw trelkin::ParseError("[ERROR] Could not load file: a dump may not declare entities");
    }
    if (!mDocument) throw trelkin::ParseError("[ERROR] Could not load file");
    if (references.found()) {
        mDocument.reset();
        throw trelkin::ParseError("[ERROR] Could not load file: a dump may not refer to entities: " +
                                  references.describe());
    }
    // An error that the parser went on after leaves the document short of
    // what the file says: an attribute whose prefix is not declared is named
    // as written.
    if (parserReportedError(*context)) {
        // The document can go first, as the error is taken from the context, which is still alive.
        mDocument.reset();
        const std::string error = lastParserError(*context);
        throw trelkin::ParseError("[ERROR] Could not load file: the XML parser reported an error" +
                                  (error.empty() ? std::string() : ": " + error));
    }
    mRoot = xmlDocGetRootElement(mDocument.get());
    if (mRoot == nullptr) {
        mDocument.reset();
        throw trelkin::ParseError("[ERROR] Could not access the root node of the XML-tree");
    }
    // The values are rewritten in the tree itself, so the attribute readers used later meet plain
    // text. This must come before findParts, which already reads "type".
    try {
        resolveAttributeValues(*mDocument);
    } catch (const AttributeValueError& error) {
        // Worded before the document, which holds the element, goes.
        const std::string message = "[ERROR] Attribute \"" + error.attribute() + "\" of " +
                                    describeNode(error.element()) + ": " + error.problem();
        mDocument.reset();
        throw trelkin::ParseError(message);
    }
}

// Looks only at the direct children of the root and passes over other elements and types. When a
// part occurs twice the later one counts, as with two "trans" diagrams, but every "atomic_prop" is
// kept, in document order.
void SMVParser::findParts() {
    for (const xmlNode* child = mRoot->children; child != nullptr; child = child->next) {
        if (!isElement(*child)) continue;
        const std::string name = elementName(*child);
        if (name == "variables") {
            mVariables = child;
        } else if (name == "dd") {
            const std::string type = readStringAttribute(*child, "type");
            if (type == "initial_state") {
                mInitialState = child;
            } else if (type == "trans") {
                mTrans = child;
            } else if (type == "label_map") {
                mLabelMap = child;
            } else if (type == "atomic_prop") {
                mAtomicProps.push_back(child);
            } else if (type == "tau") {
                mTau = child;
            }
        }
    }
}

// Only these two parts are required. Without "initial_state" or "label_map", createImc uses the
// zero diagram: no initial states, or no rates.
void SMVParser::checkSystem() {
    if (mVariables == nullptr) throw trelkin::ParseError("[ERROR] No variable information found!");
    if (mTrans == nullptr) throw trelkin::ParseError("[ERROR] An interactive transition relation must be specified!");
}

// Reads the declarations into a map first and sizes the table afterwards, so that replaced
// declarations count neither for the size nor for the number of state bits.
void SMVParser::parseVariableInformation() {
    static const std::map<std::string, std::int32_t> types{{"ps", trelkin::VAR_PRESENT},
                                                           {"ns", trelkin::VAR_NEXT},
                                                           {"in", trelkin::VAR_ACTION},
                                                           {"la", trelkin::VAR_LABEL}};
    // Every child is a declaration: a comment or text among them has no
    // attributes and is refused.
    std::map<unsigned, trelkin::VarInfo> declared;  // a later declaration of an index replaces an earlier one
    for (const xmlNode* child = mVariables->children; child != nullptr; child = child->next) {
        trelkin::VarInfo entry;
        entry.index = readIntAttribute(*child, "index");
        // Tested before anything is sized by it, as the table is dense and one large index would
        // set its length. With 65536 variables allowed, 65535 is the last index accepted.
        if (entry.index >= maxVariables) {
            throw trelkin::ParseError("[ERROR] Variable index " + std::to_string(entry.index) + " is too large, in " +
                                      describeNode(*child) + ": a dump may use at most " +
                                      std::to_string(maxVariables) + " variables");
        }
        const auto type = types.find(readStringAttribute(*child, "type"));
        entry.name = readStringAttribute(*child, "name");
        if (type == types.end()) throw trelkin::ParseError("[ERROR] Invalid variable type found!");
        entry.type = type->second;
        if (entry.type == trelkin::VAR_PRESENT) {
            entry.psIndex = entry.index;
            entry.nsIndex = readIntAttribute(*child, "corr");
        } else if (entry.type == trelkin::VAR_NEXT) {
            entry.nsIndex = entry.index;
            entry.psIndex = readIntAttribute(*child, "corr");
        }
        // An "la" index is free to be taken over by addMissingVariables, which then marks it as
        // used.
        entry.used = entry.type != trelkin::VAR_LABEL;
        declared[entry.index] = entry;
    }

    // Counted on the declarations that stand, so that the table holds a
    // triple of partners and a block number for every present-state bit.
    numS = 0;
    mNumIn = 0;
    for (const auto& entry : declared) {
        if (entry.second.type == trelkin::VAR_PRESENT) ++numS;
        if (entry.second.type == trelkin::VAR_ACTION) ++mNumIn;
    }
    // Each present-state bit takes four indices: its own and those of its next-state, auxiliary
    // and block-number variables. An action bit takes one.
    const unsigned long long needed = 4ull * numS + mNumIn;
    if (needed > maxVariables) {
        throw trelkin::ParseError("[ERROR] The dump declares " + std::to_string(numS) + " present-state and " +
                                  std::to_string(mNumIn) + " action variables, which need more than " +
                                  std::to_string(maxVariables) + " variables");
    }
    // The table must reach the largest declared index and also have room for the added variables.
    // With "ps" 0, "ns" 1 and "in" 2, the declarations need 3 entries but 4 * 1 + 1 = 5 are
    // needed, so the size is 5 and indices 3 and 4 are free.
    const unsigned size =
        std::max(declared.empty() ? 0u : declared.rbegin()->first + 1, static_cast<unsigned>(needed));
    varinfo.assign(size, trelkin::VarInfo());
    // Gaps between declarations need their index too, because addMissingVariables collects free
    // places by entry.index.
    for (unsigned index = 0; index < size; ++index) varinfo[index].index = index;
    for (const auto& entry : declared) varinfo[entry.first] = entry.second;
}

// Makes the pairing one to one: if "ps" 0 and "ps" 2 both give "corr" 1, the "ns" 1 can name only
// one of them back and the other is refused. Later code depends on this when it reaches each
// next-state bit exactly once through its present-state bit.
void SMVParser::checkPartners() const {
    // Each "ps" and its "ns" must name each other.
    for (const trelkin::VarInfo& entry : varinfo) {
        const bool present = entry.type == trelkin::VAR_PRESENT;
        if (!present && entry.type != trelkin::VAR_NEXT) continue;
        const unsigned partner = present ? entry.nsIndex : entry.psIndex;
        const std::int32_t partnerType = present ? trelkin::VAR_NEXT : trelkin::VAR_PRESENT;
        // The range test comes first, since the other conditions look the partner up in the table.
        if (partner < varinfo.size() && varinfo[partner].type == partnerType &&
            (present ? varinfo[partner].psIndex : varinfo[partner].nsIndex) == entry.index) {
            continue;
        }
        throw trelkin::ParseError("[ERROR] The \"corr\" " + std::to_string(partner) + " of the \"" +
                                  typeText(entry.type) + "\" variable \"" + entry.name + "\" with index " +
                                  std::to_string(entry.index) + " names no \"" + typeText(partnerType) +
                                  "\" variable whose \"corr\" names it back");
    }
}

// Hands out free indices in ascending order, first one auxiliary variable to each present-state
// bit, then the block numbers. In a table of 5 with "ps" 0, "ns" 1 and "in" 2, index 3 becomes the
// auxiliary variable and 4 the block number.
void SMVParser::addMissingVariables() {
    std::vector<unsigned> free;
    for (const trelkin::VarInfo& entry : varinfo) {
        // A declared "la" variable counts as free as well, so it may lose its name and type here.
        if (entry.type == trelkin::VAR_LABEL) free.push_back(entry.index);
    }
    // The table holds 4 entries per present-state bit besides the actions,
    // and each bit has one next-state partner.
    assert(free.size() >= 2 * std::size_t(numS));
    std::size_t next = 0;
    for (trelkin::VarInfo& entry : varinfo) {
        // Also skips the entries that this loop has itself turned into auxiliary variables further
        // on in the table.
        if (entry.type != trelkin::VAR_PRESENT) continue;
        const unsigned aux = free[next++];
        entry.auxIndex = aux;
        trelkin::VarInfo& added = varinfo[aux];
        added.name = "aux";
        added.index = aux;
        added.type = trelkin::VAR_AUX;
        added.psIndex = entry.index;
        added.nsIndex = entry.nsIndex;
        added.auxIndex = aux;
        added.used = true;
        // With this, all three partners know the whole triple, whichever of them a lookup starts
        // from.
        varinfo[entry.nsIndex].auxIndex = aux;
    }
    for (unsigned i = 0; i < numS; ++i) {
        trelkin::VarInfo& added = varinfo[free[next++]];
        added.name = "blocknum";
        added.type = trelkin::VAR_BLOCKNUM;
        added.used = true;
    }
}

// Copies the diagrams out of the XML tree while checking them. An absent optional diagram stays a
// null pointer, which createImc tests.
void SMVParser::readDiagrams() {
    mTransDiagram = readDumpDiagram(*mTrans, varinfo, DumpValues::BOOLEAN);
    if (mInitialState != nullptr) {
        mInitialDiagram.reset(new DumpDiagram(readDumpDiagram(*mInitialState, varinfo, DumpValues::STATES)));
    }
    if (mLabelMap != nullptr) {
        mRatesDiagram.reset(new DumpDiagram(readDumpDiagram(*mLabelMap, varinfo, DumpValues::RATES)));
    }
    for (const xmlNode* prop : mAtomicProps) {
        std::string label = readStringAttribute(*prop, "label");
        mPropDiagrams.emplace_back(std::move(label), readDumpDiagram(*prop, varinfo, DumpValues::STATES));
    }
}

// Gives createVariableOrder the "must stand above" relation of the variables. A node nested
// directly under a node of the same variable would give that variable an edge to itself, and so no
// place in the order.
std::vector<std::vector<unsigned>> SMVParser::createVariableGraph() const {
    // Edges from a node's variable to the variables of the nodes nested in
    // its branches; references add none. Adjacency lists, ascending.
    std::vector<std::vector<unsigned>> graph(varinfo.size());
    for (const DumpNode& node : mTransDiagram.nodes) {
        for (const DumpBranch* branch : {&node.thenBranch, &node.elseBranch}) {
            if (!branch->isConstant && branch->nested) {
                graph[node.index].push_back(mTransDiagram.nodes[branch->node].index);
            }
        }
    }
    // Sorted and without duplicates, the lists depend only on which edges exist, so the resulting
    // order does not change with the position of the nodes in the dump.
    for (std::vector<unsigned>& targets : graph) {
        std::sort(targets.begin(), targets.end());
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    }
    return graph;
}

// Repeatedly places a variable that has nothing unplaced above it. Take "ps" 0, "ns" 1, "in" 2,
// auxiliary 3 and block number 4, with 2 tested above 0 and 0 above 1. Placing 2 frees 0, which
// goes in with its partner 3 and frees 1; block number 4 comes last. The construction order is 2,
// 0, 3, 1, 4 and the refinement order 0, 1, 3, 2, 4.
void SMVParser::createVariableOrder() {
    const std::vector<std::vector<unsigned>> graph = createVariableGraph();
    const std::size_t n = varinfo.size();
    std::vector<unsigned> inDegree(n, 0);
    for (const std::vector<unsigned>& targets : graph) {
        for (const unsigned target : targets) ++inDegree[target];
    }
    std::vector<unsigned> stack;
    for (unsigned v = 0; v < n; ++v) {
        if (inDegree[v] == 0) stack.push_back(v);
    }
    std::vector<unsigned>& order = mConstructionOrder;
    order.clear();
    while (!stack.empty()) {
        const unsigned v = stack.back();
        stack.pop_back();
        switch (varinfo[v].type) {
            case trelkin::VAR_PRESENT:
                order.push_back(v);
                order.push_back(varinfo[v].auxIndex);
                break;
            case trelkin::VAR_LABEL:
            case trelkin::VAR_NEXT:
            case trelkin::VAR_ACTION:
                order.push_back(v);
                break;
            default:
                break;  // auxiliary and block-number variables have their places
        }
        // A target is pushed only when the last variable above it has been placed, so it enters
        // the stack once.
        for (const unsigned target : graph[v]) {
            if (--inDegree[target] == 0) stack.push_back(target);
        }
    }
    for (const trelkin::VarInfo& entry : varinfo) {
        if (entry.type == trelkin::VAR_BLOCKNUM) order.push_back(entry.index);
    }
    // Variables on a cycle never reach in-degree 0. If 5 is nested under 7 in one place and 7
    // under 5 in another, both stay at 1 and the message lists "5, 7". Variables below a cycle
    // remain waiting too and are listed with it.
    if (order.size() != n) {
        std::string unordered;
        for (unsigned v = 0; v < n; ++v) {
            if (inDegree[v] != 0) unordered += (unordered.empty() ? "" : ", ") + std::to_string(v);
        }
        throw trelkin::ParseError("[ERROR] The \"trans\" diagram tests variables below one another in a cycle; "
                                  "they have no order: " +
                                  unordered);
    }

    // Keeps the relative order found above. The triples cover the present-state, next-state and
    // auxiliary variables and the second loop the other types, so this order is again a full
    // permutation, as reorder requires.
    mRefinementOrder.clear();
    for (const unsigned v : order) {
        if (varinfo[v].type != trelkin::VAR_PRESENT) continue;
        mRefinementOrder.push_back(v);
        mRefinementOrder.push_back(varinfo[v].nsIndex);
        mRefinementOrder.push_back(varinfo[v].auxIndex);
    }
    for (const unsigned v : order) {
        const std::int32_t type = varinfo[v].type;
        if (type == trelkin::VAR_LABEL || type == trelkin::VAR_ACTION || type == trelkin::VAR_BLOCKNUM) {
            mRefinementOrder.push_back(v);
        }
    }
}

// Fills the variable lists in table order. Position i of mVarS, mVarT and mVarX therefore belongs
// to the same state bit, which the renaming in computeStateSpace and the printed table depend on.
void SMVParser::createBDDVariables() {
    // Every index of the table gets its variable, also an "la" at the top
    // that nothing else would create.
    if (!varinfo.empty()) mManager->bddVar(int(varinfo.size() - 1));
    for (const trelkin::VarInfo& entry : varinfo) {
        switch (entry.type) {
            case trelkin::VAR_PRESENT:
                mVarS.push_back(mManager->bddVar(int(entry.psIndex)));
                mVarT.push_back(mManager->bddVar(int(entry.nsIndex)));
                mVarX.push_back(mManager->bddVar(int(entry.auxIndex)));
                break;
            case trelkin::VAR_BLOCKNUM:
                mVarK.push_back(mManager->bddVar(int(entry.index)));
                break;
            case trelkin::VAR_ACTION:
                mVarA.push_back(mManager->bddVar(int(entry.index)));
                break;
            default:
                break;
        }
    }
}

// Entry i of the order is the index of the variable that goes to level i, so 2, 0, 3, 1, 4 puts
// variable 2 on top. CUDD reads one entry for each variable of the manager, hence the assertion on
// the size. The copy is needed because it takes a pointer to mutable int.
void SMVParser::reorder(const std::vector<unsigned>& order) const {
    assert(order.size() == std::size_t(mManager->ReadSize()));
    if (order.empty()) return;
    std::vector<int> permutation(order.begin(), order.end());
    mManager->ShuffleHeap(permutation.data());
}

BDD SMVParser::buildBDD(const DumpDiagram& diagram) {
    // A constant NaN counts as other than 0.
    if (diagram.root.isConstant) return diagram.root.value != 0 ? mManager->bddOne() : mManager->bddZero();
    const ADD function = buildADDinternal(diagram);
    // Drops the references to the intermediate diagrams, so that the manager can reclaim their
    // nodes; function keeps its own.
    build_table.clear();
    // Leaves of 0.5 or more become 1 and smaller ones 0.
    return function.BddThreshold(0.5);
}

ADD SMVParser::buildADD(const DumpDiagram& diagram) {
    // A constant root has no entry in the node list, so buildADDinternal would have nothing to
    // return for it.
    if (diagram.root.isConstant) return mManager->constant(diagram.root.value);
    const ADD function = buildADDinternal(diagram);
    build_table.clear();
    return function;
}

// Builds bottom-up without recursion. If node 0 tests variable 1 with branches 1 and 0, and node 1
// tests variable 0 with node 0 and the constant 0 as branches, then build_table[0] is x1,
// build_table[1] is x0 * x1, and the root is entry 1.
ADD SMVParser::buildADDinternal(const DumpDiagram& diagram) {
    build_table.clear();
    build_table.reserve(diagram.nodes.size());
    for (const DumpNode& node : diagram.nodes) {
        // Ite places the variable at its level in the manager, so the result is right even where
        // the dump nests variables in a different order.
        build_table.push_back(
            mManager->addVar(int(node.index)).Ite(buildChildPart(node.thenBranch), buildChildPart(node.elseBranch)));
    }
    return build_table[diagram.root.node];
}

// The entry exists already, since a branch points only to a node earlier in the list.
ADD SMVParser::buildChildPart(const DumpBranch& branch) const {
    return branch.isConstant ? mManager->constant(branch.value) : build_table[branch.node];
}

// Splits the one relation of the dump into timed and interactive transitions. If actions 1 and 2
// both lead from s to t with rates 2 and 3, the Markov rate from s to t is 5 and neither stays in
// trans; an action with rate 0 stays there and adds nothing to the rate.
trelkin::IMC SMVParser::createImc(const std::string& path) {
    Cudd* manager = mManager.get();
    BDD trans = buildBDD(mTransDiagram);
    // The internal action is action 0: all action bits 0.
    BDD tau = manager->bddOne();
    // Without action variables tau stays the constant one.
    for (const BDD& action : mVarA) tau &= !action;
    const BDD init = mInitialDiagram ? buildBDD(*mInitialDiagram) : manager->bddZero();
    const ADD rates = mRatesDiagram ? buildADD(*mRatesDiagram) : manager->addZero();
    // Computed while trans still holds the timed transitions, so the states they touch are
    // included and no separate rates need to be passed.
    const BDD states = computeStateSpace(trans, manager->addZero());
    // Rate from s to t: the sum over the actions a of (s, a, t) in the relation.
    const ADD markov = (trans.Add() * rates).ExistAbstract(trelkin::internal::computeCube(manager, mVarA).Add());
    // Each constant is finite on its own, but sums need not be: two rates of 1e308 already add up
    // to infinity.
    if (!sevrin::internal::NiceImc::exitRatesAreFinite(*manager, markov, mVarT)) {
        refuseRatesPastTheLargestDouble(path);
    }
    // Comes after the states and rates have been taken from the full relation, as it removes every
    // transition whose action has a rate other than 0.
    trans &= !rates.BddPattern();

    trelkin::IMC system(manager);
    system.setVarInfo(varinfo);
    system.setTransitions(trans);
    system.setMarkovTransitions(markov);
    system.setStates(states);
    system.setTau(tau);
    system.setInitialStates(init);
    system.setVariables(mVarS, mVarT, mVarX, mVarA, mVarK);
    return system;
}

// A state counts when some transition leaves or enters it. For 0 to 1 and 1 to 2 the sources are
// {0, 1} and the targets {1, 2}, giving {0, 1, 2}.
BDD SMVParser::computeStateSpace(const BDD& trans, const ADD& rates) const {
    Cudd* manager = mManager.get();
    const BDD relation =
        trans.ExistAbstract(trelkin::internal::computeCube(manager, mVarA)) | rates.BddStrictThreshold(0);
    // With the sources abstracted away, the targets are a set over the next-state variables; they
    // are renamed to the present-state ones so that both sets can be united.
    const BDD targets = trelkin::internal::renameVariables(
        manager, mVarT, mVarS, relation.ExistAbstract(trelkin::internal::computeCube(manager, mVarS)));
    const BDD sources = relation.ExistAbstract(trelkin::internal::computeCube(manager, mVarT));
    return targets | sources;
}

// Each diagram of the dump must have its label in the map, while a label of the map that the dump
// lacks simply gets no entry.
std::map<unsigned, BDD> SMVParser::buildLabelSets(const std::map<std::string, unsigned>& labels) {
    std::map<unsigned, BDD> labelSets;
    for (const auto& prop : mPropDiagrams) {
        const BDD states = buildBDD(prop.second);
        std::cout << prop.first << std::endl;
        const auto id = labels.find(prop.first);
        if (id == labels.end()) {
            throw trelkin::ParseError("Unknown label: " + prop.first +
                                      " (no label of the record file has it as its simple label)");
        }
        labelSets.emplace(id->second, states);  // the first set of a label stays
    }
    return labelSets;
}

// Prints indices and current levels side by side. As parse calls it after the last reordering, the
// levels are those of the refinement order, where the three partners of a bit are adjacent.
void SMVParser::printVariableInformation() const {
    std::ostream& out = std::cout;
    // Returns the stream so that callers can go on writing. The width is set at each call because
    // setw holds for the next item only.
    const auto index = [](const BDD& variable) -> std::ostream& {
        return std::cout << std::right << std::setw(3) << variable.NodeReadIndex();
    };
    const auto level = [this](const BDD& variable) { return mManager->ReadPerm(int(variable.NodeReadIndex())); };
    out << "[VARIABLE INFORMATION] \n";
    out << "  State variables: " << std::string(20, ' ') << "levels:\n";
    out << "  " << std::right << std::setw(3) << "ps" << ' ' << std::setw(3) << "ns" << ' ' << std::setw(3) << "aux"
        << " \n";
    out << "  ----------------------------\n";
    for (std::size_t i = 0; i < mVarS.size(); ++i) {
        out << "  ";
        index(mVarS[i]) << ' ';
        index(mVarT[i]) << ' ';
        index(mVarX[i]) << ' ';
        out << std::left << std::setw(20) << varinfo[mVarS[i].NodeReadIndex()].name << std::right << std::setw(3)
            << level(mVarS[i]) << ' ' << std::setw(3) << level(mVarT[i]) << ' ' << std::setw(3) << level(mVarX[i])
            << '\n';
    }
    out << "\n  Action variables: \n";
    for (const BDD& action : mVarA) {
        out << "  ";
        index(action) << ' ' << std::left << std::setw(20) << varinfo[action.NodeReadIndex()].name << std::right
                      << '\n';
    }
    out << "\n  Block number variables: \n";
    for (std::size_t k = 0; k < mVarK.size(); ++k) {
        out << "  ";
        index(mVarK[k]) << " block_" << k << '\n';
    }
    out << std::endl;
}

// Clears the pointers into the document before freeing it, and frees the document before libxml2's
// global state. That state belongs to the whole process, so nothing else may be using the library
// at this moment. The variable table, the orders and the manager stay for the accessors, as do the
// lists filled while reading, which a second parse would append to.
void SMVParser::cleanUp() {
    mAtomicProps.clear();
    mRoot = mVariables = mInitialState = mTrans = mTau = mLabelMap = nullptr;
    mDocument.reset();
    xmlCleanupParser();
}

}  // namespace drovak
