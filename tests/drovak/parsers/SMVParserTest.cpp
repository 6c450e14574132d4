// The decision-diagram dump reader on hand-written dumps: variable tables and
// orders, the chains it builds, and the dumps it refuses.

#include "drovak/parsers/SMVParser.h"

#include "sevrin/internal/NiceImc.h"

#include "trelkin-1.5/src/ParseError.h"

#include "PrintedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using drovak::SMVParser;
using sevrin::ImcInterface;

// Runs SMVParser on decision-diagram dumps and checks both the chain it returns and what the
// parser itself keeps: the variable table, the two variable orders and the Cudd manager. The
// parse() helper captures standard output and hands the chain over, and further helpers turn the
// chain's iterators into sets and maps of plain numbers, which compare regardless of the order of
// iteration. The table and the orders describe the dump just parsed, so they are looked at after
// parse(). Refused dumps are checked by the message of the exception and by what was written to
// standard error.
typedef std::map<std::string, unsigned> Labels;
typedef std::tuple<unsigned long, unsigned long, unsigned long> ActionTriple;  // source, target, action
// The key is source and target without the action, so rated transitions between the same two
// states share one entry.
typedef std::map<std::pair<unsigned long, unsigned long>, double> Rates;

// The name is simply appended, so it may include a subdirectory, as in "malformed/nan_leaf.xml".
std::string fixture(const std::string& name) { return std::string(DUMP_FIXTURES_DIR) + "/" + name; }

// Parses with standard output captured into printed.
std::unique_ptr<ImcInterface> parse(SMVParser& parser, const std::string& path, const Labels& labels,
                                    std::string& printed) {
    // The capture has to end on both ways out of this function: the test framework allows one
    // capture of standard output at a time, and a capture left open would break the next call.
    testing::internal::CaptureStdout();
    std::unique_ptr<ImcInterface> chain;
    try {
        // The parser hands over a raw pointer; the unique_ptr owns it from here on.
        chain.reset(parser.parse(path, labels));
    } catch (...) {
        // Filled in before the exception goes on, so that a test can still see what was printed
        // ahead of a refusal.
        printed = testing::internal::GetCapturedStdout();
        throw;
    }
    printed = testing::internal::GetCapturedStdout();
    return chain;
}

// The begin iterator is taken by value because the loop advances it. Equal numbers fall together
// in the set, so the size of the result says nothing about repeats in the iteration.
std::set<unsigned long> numbers(sevrin::BigIntsIteratorAdaptor it, const sevrin::BigIntsIteratorAdaptor& end) {
    std::set<unsigned long> result;
    for (; it != end; ++it) result.insert((*it).get_ui());
    return result;
}

std::set<unsigned long> initialStates(const ImcInterface& chain) {
    return numbers(chain.getInitialStatesIteratorBegin(), chain.getInitialStatesIteratorEnd());
}

// The label is the number that the Labels map gives to a name, not the name itself: with "failed"
// mapped to 1, the failed states are found under 1.
std::set<unsigned long> statesWithLabel(const ImcInterface& chain, unsigned label) {
    return numbers(chain.getStatesWithLabelIteratorBegin(label), chain.getStatesWithLabelIteratorEnd());
}

// The set hides a transition that is delivered twice; where the count matters,
// getNumberOfActionTransitions has to be asked.
std::set<ActionTriple> actionTransitions(const ImcInterface& chain) {
    std::set<ActionTriple> result;
    for (auto it = chain.getActionTransitionsIteratorBegin(); it != chain.getActionTransitionsIteratorEnd(); ++it) {
        result.emplace(it->source.get_ui(), it->target.get_ui(), it->action.get_ui());
    }
    return result;
}

Rates markovianTransitions(const ImcInterface& chain) {
    Rates result;
    for (auto it = chain.getMarkovianTransitionsIteratorBegin(); it != chain.getMarkovianTransitionsIteratorEnd();
         ++it) {
        // A new entry starts at 0, so the rates of one pair of states add up: 2.5 and 0.5 from 0
        // to 1 give 3.0, whether the chain holds them apart or already summed.
        result[{it->source.get_ui(), it->target.get_ui()}] += it->rate;
    }
    return result;
}

// Variable index by level.
std::vector<unsigned> variableOrder(const Cudd& manager) {
    // ReadInvPerm gives the index of the variable at a level, so the result has the same form as
    // the orders that the parser reports and can be compared with them directly.
    std::vector<unsigned> order;
    for (int level = 0; level < manager.ReadSize(); ++level) order.push_back(unsigned(manager.ReadInvPerm(level)));
    return order;
}

// The part of a table entry that most table checks compare. The indices that link an entry to its
// partners are left out and checked on their own where they matter.
struct Entry {
    std::string name;
    int type;
};

std::vector<Entry> entries(const trelkin::VarInfoTable& table) {
    std::vector<Entry> result;
    for (const trelkin::VarInfo& info : table) result.push_back({info.name, info.type});
    return result;
}

// Comparing two vectors of Entry needs this operator. It is found through the argument type, so it
// has to stay in the same namespace as Entry.
bool operator==(const Entry& a, const Entry& b) { return a.name == b.name && a.type == b.type; }

// Lets a failed comparison show the name and type of the entries; without it the test framework
// would print their raw bytes.
std::ostream& operator<<(std::ostream& out, const Entry& e) { return out << "{" << e.name << ", " << e.type << "}"; }

const sevrin::internal::NiceImc& nice(const ImcInterface& chain) {
    // A cast to a reference throws std::bad_cast when the chain has another implementation, so a
    // wrong type fails the test instead of giving a null pointer. The result refers to the chain
    // itself and must not outlive it.
    return dynamic_cast<const sevrin::internal::NiceImc&>(chain);
}

TEST(SMVParserTest, TwoDeclarationsGetAnAuxiliaryAndABlockNumberAndTheirOrders) {
    // ps 0 / ns 1, the root tests 0 with nodes testing 1 nested below it:
    // the free indices 2 and 3 become the auxiliary partner of 0 and the
    // block number; 0 comes before 1 while building, and the triple 0, 1, 2
    // is interleaved for refinement.
    SMVParser parser(0);
    std::string printed;
    const auto chain = parse(parser, fixture("toggle.xml"), Labels(), printed);

    const trelkin::VarInfoTable& table = parser.getVariableTable();
    // An ASSERT, because the lines below index the table up to entry 2.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(entries(table), (std::vector<Entry>{{"x", trelkin::VAR_PRESENT},
                                                  {"x'", trelkin::VAR_NEXT},
                                                  {"aux", trelkin::VAR_AUX},
                                                  {"blocknum", trelkin::VAR_BLOCKNUM}}));
    EXPECT_EQ(table[0].auxIndex, 2u);
    // The auxiliary entry holds its whole triple: present-state variable 0, next-state variable 1
    // and its own index 2.
    EXPECT_EQ(std::make_tuple(table[2].psIndex, table[2].nsIndex, table[2].auxIndex), std::make_tuple(0u, 1u, 2u));
    // The auxiliary variable 2 stands directly after its present-state variable 0, and the block
    // number 3 comes last. The other expected construction orders follow the same pattern.
    EXPECT_EQ(parser.getConstructionOrder(), (std::vector<unsigned>{0, 2, 1, 3}));
    EXPECT_EQ(parser.getRefinementOrder(), (std::vector<unsigned>{0, 1, 2, 3}));
    // After parsing, the manager is left in the order for refinement, no longer in the one used
    // for building.
    EXPECT_EQ(variableOrder(*parser.getManager()), parser.getRefinementOrder());

    // Without actions every transition carries action 0, the internal one.
    EXPECT_EQ(chain->getStateSpaceSize(), 2);
    EXPECT_EQ(chain->getInternalAction(), 0);
    EXPECT_EQ(actionTransitions(*chain), (std::set<ActionTriple>{{0, 1, 0}, {1, 0, 0}}));
    EXPECT_TRUE(markovianTransitions(*chain).empty());
    EXPECT_EQ(chain->getNumberOfInitialStates(), 0);
    EXPECT_EQ(chain->getNumberOfStateLabels(), 0u);
    // With verbosity 0 and no labelled state set, nothing at all is printed.
    EXPECT_EQ(printed, "");
}

TEST(SMVParserTest, TwoStateChainWithRateTwoIntoTheFailedState) {
    // Names of labels and the numbers under which the chain knows them.
    const Labels labels{{"up", 0}, {"failed", 1}};
    std::unique_ptr<ImcInterface> chain;
    std::string printed;
    {
        SMVParser parser(0);
        chain = parse(parser, fixture("two_state_chain.xml"), labels, printed);
        // 0 ps, 1 ns, 2 in; the table holds 4 entries per state bit and the
        // action: 3 is the auxiliary partner, 4 the block number.
        EXPECT_EQ(parser.getVariableTable().size(), 5u);
        // For building, the partner 3 follows 0 and the next-state variable 1 comes after the
        // action variable 2. For refinement the triple 0, 1, 3 is brought together, followed by
        // the action variable and then the block number.
        EXPECT_EQ(parser.getConstructionOrder(), (std::vector<unsigned>{0, 3, 2, 1, 4}));
        EXPECT_EQ(parser.getRefinementOrder(), (std::vector<unsigned>{0, 1, 3, 2, 4}));
    }
    // The chain keeps the manager of the reader, which is gone.
    EXPECT_EQ(printed, "failed\n");
    EXPECT_EQ(chain->getStateSpaceSize(), 2);
    EXPECT_EQ(initialStates(*chain), (std::set<unsigned long>{0}));
    EXPECT_EQ(markovianTransitions(*chain), (Rates{{{0, 1}, 2.0}}));
    EXPECT_FALSE(chain->checkHasActionTransitions());
    // "up" has the number 0 in the map, but a label that the map merely offers is not listed as
    // occurring.
    EXPECT_EQ(chain->getOccurringLabels(), (std::vector<sevrin::label_type>{1}));
    EXPECT_EQ(statesWithLabel(*chain, 1), (std::set<unsigned long>{1}));
    EXPECT_EQ(chain->getInternalAction(), 0);
}

TEST(SMVParserTest, RatedActionsBecomeMarkovianAndAddUpTheOthersStayInteractive) {
    SMVParser parser(0);
    std::string printed;
    const auto chain = parse(parser, fixture("rates_and_actions.xml"), Labels{{"up", 0}}, printed);

    // Actions 1 (2.5) and 3 (0.5) both lead from 0 to 1; action 2 has no rate.
    EXPECT_EQ(markovianTransitions(*chain), (Rates{{{0, 1}, 3.0}}));
    // Read as source 1, target 0, action 2.
    EXPECT_EQ(actionTransitions(*chain), (std::set<ActionTriple>{{1, 0, 2}}));
    // The two action variables, 2 and 3, can tell four actions apart, 0 to 3. The internal action
    // 0 counts among them.
    EXPECT_EQ(chain->getNumberOfActions(), 4);
    EXPECT_EQ(chain->getInternalAction(), 0);
    EXPECT_EQ(chain->getNumberOfInitialStates(), 0);
    // The state space is read off the whole relation, rated transitions included.
    const trelkin::IMC& system = nice(*chain).getWrappedImc();
    // CountMinterm counts assignments over the given number of variables, and each variable too
    // many would double the result. With the single state variable here, 2 means that both states
    // are in the set.
    EXPECT_EQ(system.states.CountMinterm(int(system.varS.size())), 2.0);

    // Both labels are printed, the first state set of "up" stays.
    EXPECT_EQ(printed, "up\nup\n");
    EXPECT_EQ(statesWithLabel(*chain, 0), (std::set<unsigned long>{0}));

    // The "la" variable at 4 is the first free index: it becomes the
    // auxiliary partner of 0; 5 is the block number.
    const trelkin::VarInfoTable& table = parser.getVariableTable();
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[4].name, "aux");
    EXPECT_EQ(table[4].type, trelkin::VAR_AUX);
    EXPECT_EQ(table[5].type, trelkin::VAR_BLOCKNUM);
    // The partner 4 is placed after 0, although its index is larger than those of the action
    // variables 2 and 3.
    EXPECT_EQ(parser.getConstructionOrder(), (std::vector<unsigned>{0, 4, 2, 3, 1, 5}));
    EXPECT_EQ(parser.getRefinementOrder(), (std::vector<unsigned>{0, 1, 4, 2, 3, 5}));
}

TEST(SMVParserTest, LabelVariableWithTheLargestIndexGetsAVariableAndAPlace) {
    // Indices 0 and 1 are declared, 7 is an "la" variable; 2 and 3 become
    // auxiliary and block number, 4 to 7 stay free. The constant transition
    // diagram orders nothing, so the stack gives the indices from the top.
    SMVParser parser(0);
    std::string printed;
    const auto chain = parse(parser, fixture("spare_label_on_top.xml"), Labels(), printed);

    // The manager holds the variables from 0 up to the largest index, so index 7 makes eight of
    // them, including those that no diagram tests.
    EXPECT_EQ(parser.getManager()->ReadSize(), 8);
    // Indices 4 to 6 were declared nowhere: they get entries without a name, of the same type as
    // the declared "spare" at 7.
    EXPECT_EQ(entries(parser.getVariableTable()), (std::vector<Entry>{{"x", trelkin::VAR_PRESENT},
                                                                      {"x'", trelkin::VAR_NEXT},
                                                                      {"aux", trelkin::VAR_AUX},
                                                                      {"blocknum", trelkin::VAR_BLOCKNUM},
                                                                      {"", trelkin::VAR_LABEL},
                                                                      {"", trelkin::VAR_LABEL},
                                                                      {"", trelkin::VAR_LABEL},
                                                                      {"spare", trelkin::VAR_LABEL}}));
    // The stack yields 7 down to 4, then 1 and 0. The auxiliary variable 2 is put in after 0 and
    // the block number 3 at the end.
    EXPECT_EQ(parser.getConstructionOrder(), (std::vector<unsigned>{7, 6, 5, 4, 1, 0, 2, 3}));
    // The triple 0, 1, 2 moves to the front, while 7 to 4 keep their order among themselves and
    // the block number stays last.
    EXPECT_EQ(parser.getRefinementOrder(), (std::vector<unsigned>{0, 1, 2, 7, 6, 5, 4, 3}));
    EXPECT_EQ(variableOrder(*parser.getManager()), parser.getRefinementOrder());

    // The constant NaN of the initial states counts as true.
    EXPECT_EQ(initialStates(*chain), (std::set<unsigned long>{0, 1}));
    // A relation that is constantly true joins each of the two states to both, which makes four
    // transitions, all with action 0.
    EXPECT_EQ(actionTransitions(*chain), (std::set<ActionTriple>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}}));
}

TEST(SMVParserTest, LabelVariableAtTheLargestIndexIsReadAtOnce) {
    // 65536 variables, nearly all of them unused, ordered from the top for
    // construction: a fresh manager takes that order without a swap, which
    // took minutes when the levels were swapped one by one.
    SMVParser parser(0);
    std::string printed;
    const auto chain = parse(parser, fixture("label_at_the_largest_index.xml"), Labels(), printed);
    const unsigned n = SMVParser::maxVariables;
    // An ASSERT, since the loops and comparisons below count on a manager of exactly this size.
    ASSERT_EQ(parser.getManager()->ReadSize(), int(n));
    std::vector<unsigned> construction;
    // Runs from 65535 down to 4, the unused variables. The loop stops at 4, so the unsigned
    // counter cannot wrap around below 0.
    for (unsigned v = n - 1; v >= 4; --v) construction.push_back(v);
    construction.insert(construction.end(), {0, 2, 1, 3});
    EXPECT_EQ(parser.getConstructionOrder(), construction);
    std::vector<unsigned> refinement{0, 1, 2};
    // Leaving out the last four entries (0, 2, 1, 3) keeps the 65532 unused variables in their
    // order. With the triple in front and the block number behind, that makes 65536 again.
    refinement.insert(refinement.end(), construction.begin(), construction.end() - 4);
    refinement.push_back(3);
    EXPECT_EQ(parser.getRefinementOrder(), refinement);
    EXPECT_EQ(variableOrder(*parser.getManager()), refinement);
    EXPECT_EQ(actionTransitions(*chain), (std::set<ActionTriple>{{0, 1, 0}, {1, 0, 0}}));
}

TEST(SMVParserTest, LaterDeclarationsOfAnIndexReplaceEarlierOnes) {
    SMVParser parser(0);
    std::string printed;
    const auto chain = parse(parser, fixture("redeclared.xml"), Labels(), printed);
    // One triple and one block number: the index 2 left free by the
    // replaced action declaration is the auxiliary partner.
    EXPECT_EQ(entries(parser.getVariableTable()), (std::vector<Entry>{{"x", trelkin::VAR_PRESENT},
                                                                      {"x'", trelkin::VAR_NEXT},
                                                                      {"aux", trelkin::VAR_AUX},
                                                                      {"blocknum", trelkin::VAR_BLOCKNUM}}));
    const trelkin::IMC& system = nice(*chain).getWrappedImc();
    // One state variable and one block variable remain, however often their indices were declared.
    EXPECT_EQ(system.varS.size(), 1u);
    EXPECT_EQ(system.varK.size(), 1u);
    // The action variable is gone together with the declaration that was replaced.
    EXPECT_TRUE(system.varA.empty());
    // One state variable and no action variable allow two sources by two targets, so four is the
    // largest count possible: the relation joins every pair of states.
    EXPECT_EQ(chain->getNumberOfActionTransitions(), 4);
}

TEST(SMVParserTest, AttributesAndElementsInANamespaceAreOthersThanTheDumps) {
    // Beside those of the example, they would give another index to a
    // variable, to a node and to a rate, another label to a state set and
    // another rate diagram.
    const Labels labels{{"degraded", 0}, {"failed", 1}};
    std::string printed;
    SMVParser exampleParser(0);
    // The undecorated example serves as the reference. Its path is handed over as it is, without
    // going through fixture().
    const auto example = parse(exampleParser, EXAMPLE_DUMP, labels, printed);
    SMVParser parser(0);
    const auto chain = parse(parser, fixture("namespaced_decoys.xml"), labels, printed);
    // The second parse has overwritten the text of the first, so this checks the labels printed
    // for the dump with the decoys.
    EXPECT_EQ(printed, "degraded\nfailed\n");
    EXPECT_EQ(markovianTransitions(*chain), markovianTransitions(*example));
    EXPECT_EQ(actionTransitions(*chain), actionTransitions(*example));
    EXPECT_EQ(initialStates(*chain), initialStates(*example));
    for (const unsigned label : {0u, 1u}) EXPECT_EQ(statesWithLabel(*chain, label), statesWithLabel(*example, label));
    // Guards the comparisons above: two chains without any rates would be equal as well.
    EXPECT_EQ(markovianTransitions(*chain).size(), 3u);
}

TEST(SMVParserTest, VerbosityReportsTheStepsAndThenTheVariableTable) {
    // The verbosity is handed to the constructor; at 2 the steps and the table are both printed.
    SMVParser parser(2);
    std::string printed;
    parse(parser, fixture("toggle.xml"), Labels(), printed);
    // The text is compared as a whole, trailing blanks included. The table comes after the change
    // of order, so the levels of x read 0, 1, 2; in the construction order 0, 2, 1, 3 they would
    // be 0, 2, 1.
    EXPECT_EQ(printed,
              "[INFO] Searching the input file ... finished.\n"
              "[INFO] Creating BDD variables ... finished.\n"
              "[INFO] Building Trelkin IMC ... finished.\n"
              "[INFO] Building atomic proposition BDDs ... finished.\n"
              "[INFO] Changing the variable order for refinement ... finished.\n"
              "[VARIABLE INFORMATION] \n"
              "  State variables:                     levels:\n"
              "   ps  ns aux \n"
              "  ----------------------------\n"
              "    0   1   2 x                     0   1   2\n"
              "\n"
              "  Action variables: \n"
              "\n"
              "  Block number variables: \n"
              "    3 block_0\n"
              "\n"
              "[INFO] Building the state-labeled IMC ... finished.\n");
}

TEST(SMVParserTest, DeeplyNestedDiagramIsReadWithoutExhaustingTheStack) {
    // 20000 nodes, each nested in the then-branch of the one above and all
    // testing x: the initial states are those with x = 1.
    const unsigned depth = 20000;
    const std::string path = testing::TempDir() + "deep_dump.xml";
    {
        // The inner block closes the stream, which writes out its buffer, before the parser opens
        // the file.
        std::ofstream out(path);
        // The two variables name each other in "corr", as a present and a next state must. The
        // transition relation is the constant 0, so the initial states are what this dump is
        // about.
        out << "<dump><variables><v index=\"0\" type=\"ps\" name=\"x\" corr=\"1\"/>"
               "<v index=\"1\" type=\"ns\" name=\"y\" corr=\"0\"/></variables>"
               "<dd type=\"trans\"><dd_node const_value=\"0\"/></dd><dd type=\"initial_state\">";
        // Opens the nodes without closing them, so each lies in the then-branch of the one before.
        // The ids n0, n1 and so on keep them distinct.
        for (unsigned i = 0; i < depth; ++i) out << "<dd_node id=\"n" << i << "\" index=\"0\"><dd_then>";
        out << "<dd_node id=\"last\" index=\"0\"><dd_then const_value=\"1\"/><dd_else const_value=\"0\"/></dd_node>";
        // Closes the nodes from the inside out and gives each one its else-branch, after the
        // then-branch, in the order that the reader asks for.
        for (unsigned i = 0; i < depth; ++i) out << "</dd_then><dd_else const_value=\"0\"/></dd_node>";
        out << "</dd></dump>";
    }
    SMVParser parser(0);
    std::string printed;
    const auto chain = parse(parser, path, Labels(), printed);
    // With x = 1 the path takes the then-branch at every node and ends at the constant 1; with x =
    // 0 it leaves at the root for the constant 0.
    EXPECT_EQ(initialStates(*chain), (std::set<unsigned long>{1}));
    std::remove(path.c_str());
}

// A dump below "malformed/" and what its refusal looks like. The message must match the exception
// in full, while detail needs only to occur somewhere in standard error.
struct MalformedCase {
    const char* file;
    std::string message;
    // Written to standard error besides the message ("" for nothing).
    std::string detail;
};

TEST(SMVParserTest, MalformedDumpsAreRefusedBeforeAnyVariableExists) {
    // With 32 bits this is 4294967295, and the index 4294967296 in the table is the first number
    // past it.
    const std::string beyondUnsigned = std::to_string(std::numeric_limits<unsigned>::max());
    const std::string notAttribute = "[ERROR] Attribute not found: ";
    const std::string notNumber = "[ERROR] String is not a number";
    // This message does not say which variable is meant; the name and index go to standard error
    // and are checked as the detail of the rows that use it.
    const std::string undeclared = "[ERROR] Variable has not been declared properly!";
    // Shared by the rows with a missing, a swapped, a third and a namespaced branch: all of them
    // break the rule of exactly two children in a fixed order.
    const std::string branches =
        "[ERROR] The \"trans\" diagram has a node \"root\" whose children are not \"dd_then\" and \"dd_else\", in "
        "this order";
    const std::string unknownRef = "[ERROR] The \"trans\" diagram has a node \"a\" that refers to ";
    // Begins with the quotation mark that closes the rate: a row supplies the opening mark and the
    // rate as the dump writes it, such as "1e400", not the infinity it would be read as.
    const std::string noRate = "\", which is not a finite number of 0 or more";
    // The messages name lines of the fixtures, so adding or removing a line near the top of a
    // fixture changes what has to be expected here. Where a limit is tested, the value lies just
    // past it: index 65536 is refused because 65536 variables end at index 65535.
    const std::vector<MalformedCase> cases{
        {"absent.xml", "[ERROR] Could not load file", "failed to load"},
        {"empty_file.xml", "[ERROR] Could not load file", "Document is empty"},
        {"not_well_formed.xml", "[ERROR] Could not load file", "Opening and ending tag mismatch"},
        {"entity_expansion.xml", "[ERROR] Could not load file: a dump may not declare entities", ""},
        {"external_entity.xml", "[ERROR] Could not load file: a dump may not declare entities", ""},
        {"entity_reference.xml", "[ERROR] Could not load file: a dump may not refer to entities: &labels; on line 14",
         "Entity 'labels' not defined"},
        // An error that the parser goes on after: the attribute would be
        // named as written.
        {"undeclared_prefix.xml",
         "[ERROR] Could not load file: the XML parser reported an error: Namespace prefix y for id on dd_node is not "
         "defined, on line 10",
         "namespace error : Namespace prefix y for id on dd_node is not defined"},
        {"no_variables.xml", "[ERROR] No variable information found!", ""},
        {"no_trans.xml", "[ERROR] An interactive transition relation must be specified!", ""},
        // Elements and attributes in a namespace are not the dump's.
        {"default_namespace.xml", "[ERROR] No variable information found!", ""},
        {"namespaced_trans.xml", "[ERROR] An interactive transition relation must be specified!", ""},
        {"namespaced_index.xml", notAttribute + "\"index\" of element \"dd_node\" on line 9", ""},
        {"namespaced_branch.xml", branches, ""},
        {"namespaced_node.xml",
         "[ERROR] The \"trans\" diagram has the element \"{urn:x}dd_node\" where a \"dd_node\" is expected", ""},
        {"dd_without_type.xml", notAttribute + "\"type\" of element \"dd\" on line 12", ""},
        {"comment_among_declarations.xml", notAttribute + "\"index\" of a comment, not an element, on line 6", ""},
        {"index_not_a_number.xml", notNumber + ": \"1x\" in attribute \"index\" of element \"variable\" on line 5", ""},
        {"negative_index.xml",
         "[ERROR] Attribute \"index\" of element \"variable\" on line 5 is not a number from 0 to " +
             beyondUnsigned + ": \"-1\"",
         ""},
        {"index_beyond_unsigned.xml",
         "[ERROR] Attribute \"index\" of element \"variable\" on line 5 is not a number from 0 to " +
             beyondUnsigned + ": \"4294967296\"",
         ""},
        // Read as 0, an empty number would be one that the dump never gave.
        {"blank_variable_index.xml",
         "[ERROR] Attribute \"index\" of element \"variable\" on line 8 is empty, not a number from 0 to " +
             beyondUnsigned,
         ""},
        {"empty_corr.xml",
         "[ERROR] Attribute \"corr\" of element \"variable\" on line 7 is empty, not a number from 0 to " +
             beyondUnsigned,
         ""},
        {"empty_node_index.xml",
         "[ERROR] Attribute \"index\" of element \"dd_node\" on line 15 is empty, not a number from 0 to " +
             beyondUnsigned,
         ""},
        {"index_too_large.xml",
         "[ERROR] Variable index 65536 is too large, in element \"variable\" on line 5: a dump may use at most "
         "65536 variables",
         ""},
        {"invalid_type.xml", "[ERROR] Invalid variable type found!", ""},
        {"ps_without_corr.xml", notAttribute + "\"corr\" of element \"variable\" on line 5", ""},
        {"unpaired_corr.xml",
         "[ERROR] The \"corr\" 1 of the \"ps\" variable \"x\" with index 0 names no \"ns\" variable whose \"corr\" "
         "names it back",
         ""},
        {"corr_outside_table.xml",
         "[ERROR] The \"corr\" 9 of the \"ps\" variable \"x\" with index 0 names no \"ns\" variable whose \"corr\" "
         "names it back",
         ""},
        {"node_tests_label_variable.xml", undeclared,
         "\n[ERROR] Variable \"flag\" with index 5 has not been declared properly!\n"},
        {"node_index_outside_table.xml", undeclared,
         "\n[ERROR] Variable \"\" with index 99 has not been declared properly!\n"},
        {"node_index_negative.xml",
         "[ERROR] Attribute \"index\" of element \"dd_node\" on line 10 is not a number from 0 to " +
             beyondUnsigned + ": \"-1\"",
         ""},
        {"node_without_id.xml", notAttribute + "\"id\" of element \"dd_node\" on line 10", ""},
        {"unknown_node_ref.xml", unknownRef + "\"nowhere\", which names no node completed before it", ""},
        {"ref_to_enclosing_node.xml", unknownRef + "\"root\", which names no node completed before it", ""},
        {"missing_else.xml", branches, ""},
        {"swapped_branches.xml", branches, ""},
        {"three_branches.xml", branches, ""},
        {"unknown_branch_kind.xml",
         "[ERROR] The \"trans\" diagram has a branch of node \"root\" that is neither a constant, a reference nor "
         "a node",
         ""},
        {"wrapper_of_other_element.xml",
         "[ERROR] The \"trans\" diagram has the element \"node\" where a \"dd_node\" is expected", ""},
        {"dd_without_root.xml", "[ERROR] The \"trans\" diagram has no root node", ""},
        // One kind would stand for the branch, the others unread.
        {"constant_and_reference.xml",
         "[ERROR] The \"trans\" diagram has a branch of node \"root\" that is both a constant and a reference, in "
         "element \"dd_else\" on line 17",
         ""},
        {"constant_and_nested_node.xml",
         "[ERROR] The \"trans\" diagram has a branch of node \"root\" that is both a constant and a node, in "
         "element \"dd_then\" on line 10",
         ""},
        {"reference_and_nested_node.xml",
         "[ERROR] The \"trans\" diagram has a branch of node \"root\" that is both a reference and a node, in "
         "element \"dd_else\" on line 16",
         ""},
        {"constant_reference_and_nested_node.xml",
         "[ERROR] The \"trans\" diagram has a branch of node \"root\" that is a constant, a reference and a node "
         "at once, in element \"dd_else\" on line 16",
         ""},
        {"constant_root_with_branches.xml",
         "[ERROR] The \"trans\" diagram has a root that is both a constant and a node with branches, in element "
         "\"dd_node\" on line 9",
         ""},
        {"variable_cycle.xml",
         "[ERROR] The \"trans\" diagram tests variables below one another in a cycle; they have no order: 0, 1", ""},
        {"nan_leaf.xml", "[ERROR] The \"trans\" diagram holds the constant \"nan\", which is not a number", ""},
        {"const_value_not_a_number.xml",
         notNumber + ": \"1.5x\" in attribute \"const_value\" of element \"dd_then\" on line 11", ""},
        {"negative_rate.xml",
         "[ERROR] The \"label_map\" diagram holds the rate \"-1" + noRate + ", in element \"dd_then\" on line 14",
         ""},
        {"infinite_rate.xml",
         "[ERROR] The \"label_map\" diagram holds the rate \"1e400" + noRate + ", in element \"dd_then\" on line 14",
         ""},
        {"nan_rate_root.xml",
         "[ERROR] The \"label_map\" diagram holds the rate \"NaN" + noRate + ", in element \"dd_node\" on line 13",
         ""},
        // Read as 0, an empty constant would be a value that the dump never gave.
        {"empty_const_value.xml",
         "[ERROR] The \"trans\" diagram holds a constant whose \"const_value\" is empty, in element \"dd_else\" on "
         "line 11",
         ""},
        {"blank_rate_root.xml",
         "[ERROR] The \"label_map\" diagram holds a constant whose \"const_value\" is empty, in element "
         "\"dd_node\" on line 12",
         ""},
        // Read as 0, these would be a rate that never fires and no initial state.
        {"underflowing_rate.xml",
         "[ERROR] Attribute \"const_value\" of element \"dd_then\" on line 15 is a number too close to 0 for a "
         "double, which would read it as 0: \"1e-400\"",
         ""},
        {"underflowing_initial_states.xml",
         "[ERROR] Attribute \"const_value\" of element \"dd_node\" on line 10 is a number too close to 0 for a "
         "double, which would read it as 0: \"2.5e-400\"",
         ""},
        {"atomic_prop_without_label.xml", notAttribute + "\"label\" of element \"dd\" on line 12", ""},
        {"label_over_next_state.xml",
         "[ERROR] The \"atomic_prop\" diagram is a set of states, but its node \"s1\" tests the variable \"s1'\" "
         "with index 3, which is not a \"ps\" variable",
         ""},
        {"initial_state_over_action.xml",
         "[ERROR] The \"initial_state\" diagram is a set of states, but its node \"act\" tests the variable \"a\" "
         "with index 2, which is not a \"ps\" variable",
         ""},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.file);
        // A new parser for each file, so that the check for an empty manager below cannot be upset
        // by an earlier dump.
        SMVParser parser(0);
        std::string printed;
        testing::internal::CaptureStderr();
        const std::string message = testsupport::thrownMessage<trelkin::ParseError>(
            [&] { parse(parser, fixture(std::string("malformed/") + c.file), Labels(), printed); });
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(message, c.message);
        // The message is also written to standard error, as a line of its own; the parser library
        // may write more around it, so this looks for a part and not for the whole.
        EXPECT_NE(written.find(c.message + "\n"), std::string::npos) << written;
        // An empty detail is found at position 0 of any text, so rows without one pass here.
        EXPECT_NE(written.find(c.detail), std::string::npos) << written;
        // The refusal must come before the first variable is made, even for faults in the diagrams
        // that follow the variable declarations.
        EXPECT_EQ(parser.getManager()->ReadSize(), 0);
        // Since parse() fills this in on failure too, an empty text shows that no label had been
        // printed before the refusal.
        EXPECT_EQ(printed, "");
    }
}

// Written, a rate past the largest double would be "inf", and so would the
// total rate out of a state for the tools that read the chain: rates out of
// a state that add up to a number that is not finite are refused, naming
// the dump, before anything is made of them.
TEST(SMVParserTest, RatesThatAddUpPastTheLargestDoubleAreRefusedNamingTheDump) {
    const double largest = std::numeric_limits<double>::max();
    enum Outcome { READ, REFUSED_WHEN_READ };
    // In the first row three rates of 1e308 are finite one by one, but their sum of 3e308 is past
    // the largest double, about 1.8e308. The labels decide which states minimising may merge, and
    // so which rates are left at the end.
    const struct {
        const char* file;
        Labels labels;
        Outcome outcome;
        std::vector<double> rates;  // of the minimised chain, ascending
    } cases[] = {
        // 1e308 by three actions from one state to another.
        {"rates_adding_up_past_the_largest_double.xml", {{"down", 0}}, REFUSED_WHEN_READ, {}},
        // The largest double into each of two states that minimising merges.
        {"exit_rate_past_the_largest_double.xml", {{"down", 0}}, REFUSED_WHEN_READ, {}},
        // The same into two states that no minimisation merges.
        {"rates_out_of_a_state_past_the_largest_double.xml", {{"down", 0}}, REFUSED_WHEN_READ, {}},
        // A rate alone is added to nothing.
        {"largest_rate.xml", {{"down", 0}}, READ, {largest}},
        // Added to 1e-300, it is rounded back to itself.
        {"largest_rate_and_a_tiny_one.xml", {{"down", 0}}, READ, {largest}},
        // The only rate out of its state, while another state has two.
        {"largest_rate_beside_two_rates.xml", {{"degraded", 0}, {"failed", 1}}, READ, {0.05, 0.5, largest}},
    };
    const std::string message =
        "[ERROR] The rates out of a state, over its actions and targets, add up past the largest double (about "
        "1.8e308): ";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SMVParser parser(0);
        std::string printed;
        testing::internal::CaptureStderr();
        std::unique_ptr<ImcInterface> chain;
        // The assignment inside the lambda does not happen when parse() throws, so the chain stays
        // null after a refusal.
        std::string refusal = testsupport::thrownMessage<trelkin::ParseError>(
            [&] { chain = parse(parser, fixture(c.file), c.labels, printed); });
        // A dump that was read must also survive minimising, where rates are added again. The
        // check for the marker keeps aggregate() from being called on a null chain.
        if (c.outcome == READ && refusal == "(nothing thrown)") {
            // The capture inside parse() has ended by now, so a new one can start for whatever
            // aggregate() prints.
            testing::internal::CaptureStdout();
            refusal = testsupport::thrownMessage<trelkin::ParseError>([&] { chain->aggregate(); });
            testing::internal::GetCapturedStdout();
        }
        const std::string written = testing::internal::GetCapturedStderr();
        if (c.outcome == READ) {
            EXPECT_EQ(refusal, "(nothing thrown)");
            EXPECT_EQ(written, "");
            // The refusal has been recorded as a failure above; moving on avoids using a chain
            // that does not exist.
            if (!chain) continue;
            std::vector<double> rates;
            for (const auto& rate : markovianTransitions(*chain)) rates.push_back(rate.second);
            // The map is sorted by states, and the table lists the rates in ascending order
            // without saying which states they join.
            std::sort(rates.begin(), rates.end());
            // Compared exactly, without a tolerance: the sum of the largest double and 1e-300 has
            // to be the largest double again.
            EXPECT_EQ(rates, c.rates);
        } else {
            EXPECT_EQ(chain, nullptr);
            EXPECT_EQ(refusal, message + fixture(c.file));
            // The whole text is compared, so the refusal must be written once and with nothing
            // beside it.
            EXPECT_EQ(written, message + fixture(c.file) + "\n");
        }
    }
}

TEST(SMVParserTest, UnknownLabelIsRefusedAfterItIsPrinted) {
    const struct {
        const char* file;
        const char* label;
    } cases[] = {
        {"unknown_label.xml", "burning"},
        // A default of the document type reads as written.
        {"defaulted_label.xml", "f&x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SMVParser parser(0);
        std::string printed;
        testing::internal::CaptureStderr();
        // The map knows "failed" alone, so the labels of both dumps are missing from it.
        const std::string message = testsupport::thrownMessage<trelkin::ParseError>(
            [&] { parse(parser, fixture(std::string("malformed/") + c.file), Labels{{"failed", 0}}, printed); });
        // This message carries no "[ERROR]" in front, unlike the ones for malformed dumps.
        const std::string expected =
            "Unknown label: " + std::string(c.label) + " (no label of the record file has it as its simple label)";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), expected + "\n");
        EXPECT_EQ(message, expected);
        // The name is printed before it is looked up, so it appears although the dump is refused.
        // The helper passes on this text even when the parser throws.
        EXPECT_EQ(printed, std::string(c.label) + "\n");
    }
}

}  // namespace
