// Converter formulas: parsing into node types and bounds, the printed
// form, rejected texts with their messages, copies and the node setters.

#include "sevrin/Formula.h"
#include "sevrin/internal/FormulaNode.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using sevrin::Formula;
using sevrin::FormulaNodeType;
using namespace sevrin::internal;

namespace {

// Turns texts into formulas and compares the resulting tree, or the lack of one, with what is
// expected. The helper parse() builds a formula from a text and these labels while capturing
// standard error, so a case can check the tree and the messages together. Two tables drive it:
// accepted texts must give their tree in silence, rejected ones the empty formula and exactly
// their messages. The remaining tests copy formulas, build trees node by node, and probe the
// nesting limit, the brace search and the assertions. Expected output shows labels as the numbers
// of this map, such as (0) for up.
const std::map<std::string, unsigned> kLabels{{"up", 0}, {"down", 1}, {" up ", 2}};
// Messages are compared as whole strings, so both newlines at the end count.
const std::string kRootMessage = "Unexpected root node type. Properties are expected to be either {PU, ET, LRA}.\n\n";

// The formula of a text and what the parse wrote to standard error.
Formula parse(const std::string& text, std::string& errors) {
    // The capture has to enclose the constructor, since the messages are written while it parses.
    // Google Test allows one capture of a stream at a time, so a caller must not be capturing
    // standard error already.
    testing::internal::CaptureStderr();
    Formula f(text, kLabels);
    // Replaces what errors held before, so a caller can reuse one string for several parses and
    // sees the messages of the last one alone.
    errors = testing::internal::GetCapturedStderr();
    return f;
}

std::string bits(const boost::dynamic_bitset<>& b) {
    std::string s;
    // Boost writes the highest position first: with labels 0 and 1 set out of three the string is
    // 011, and 100 means label 2 alone.
    boost::to_string(b, s);
    return s;
}

TEST(FormulaTest, AcceptedTexts) {
    // The bounds are compared as int, so -1 appears for two reasons. ET and LRA formulas have no
    // interval and answer -1. The upper bound 99999999999 does not fit and becomes UINT_MAX, which
    // is -1 as int but prints as 4294967295. Label names keep their blanks: ( up ) finds the key
    // with blanks and prints as (2), while (up) prints as (0).
    const struct {
        const char* text;
        FormulaNodeType type;
        int lower, upper;
        std::size_t children;
        FormulaNodeType lhsType;
        const char* printed;
        const char* labels;  // getLabelsOccurring(3), highest bit first
    } cases[] = {
        {"((PU [0, 10]) (up) (down))", sevrin::FN_PU, 0, 10, 2, sevrin::FN_LABEL, "((PU) (0) U[0, 10] (1))", "011"},
        // No blank after the comma: the upper bound keeps its first digit.
        {"((PU [3,17]) (up) (down))", sevrin::FN_PU, 3, 17, 2, sevrin::FN_LABEL, "((PU) (0) U[3, 17] (1))", "011"},
        // Blanks around the bounds, around the operands and after the whole.
        {"((PU [ 2 ,  2 ] ) (up)(down))  ", sevrin::FN_PU, 2, 2, 2, sevrin::FN_LABEL, "((PU) (0) U[2, 2] (1))", "011"},
        {"((PU [+0, 5]) (! (up)) (tt))", sevrin::FN_PU, 0, 5, 2, sevrin::FN_NOT, "((PU) (! (0)) U[0, 5] tt)", "001"},
        {"((PU [2, 99999999999]) (tt) (up))", sevrin::FN_PU, 2, int(UINT_MAX), 2, sevrin::FN_BOOLEAN,
         "((PU) tt U[2, 4294967295] (0))", "001"},
        {"((PU [0, 10]) (up) (&& (down) (! (tt))))", sevrin::FN_PU, 0, 10, 2, sevrin::FN_LABEL,
         "((PU) (0) U[0, 10] (&& (1) (! tt)))", "011"},
        {"((ET) (&& (up) (! (down))))", sevrin::FN_ET, -1, -1, 1, sevrin::FN_AND, "((ET) (&& (0) (! (1))))", "011"},
        {"((LRA) (tt))", sevrin::FN_LRA, -1, -1, 1, sevrin::FN_BOOLEAN, "((LRA) tt)", "000"},
        {"((LRA) (|| (ff) ( up )))", sevrin::FN_LRA, -1, -1, 1, sevrin::FN_OR, "((LRA) (|| ff (2)))", "100"},
        {"((ET)\t(&&(up)(!(down))) )", sevrin::FN_ET, -1, -1, 1, sevrin::FN_AND, "((ET) (&& (0) (! (1))))", "011"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string errors;
        const Formula f = parse(c.text, errors);
        // Ends the test on failure, because the checks below follow getRootNode(), which is null
        // for an empty formula.
        ASSERT_FALSE(f.empty());
        // An accepted text must be silent too: a message next to a usable tree fails here.
        EXPECT_EQ(errors, "");
        EXPECT_EQ(f.getType(), c.type);
        EXPECT_EQ(f.getLowerBound(), c.lower);
        EXPECT_EQ(f.getUpperBound(), c.upper);
        EXPECT_EQ(f.nrRootNodeChildren(), c.children);
        EXPECT_EQ(f.lhsType(), c.lhsType);
        // The printed form also covers operands below the first level, which the type checks above
        // do not reach. Spacing is normalised: the tab and the missing blanks of the last case
        // come out as single blanks.
        EXPECT_EQ(f.getRootNode()->toString(), c.printed);
        EXPECT_EQ(bits(f.getLabelsOccurring(3)), c.labels);
        EXPECT_FALSE(f.hasNestedPUNode());
    }
}

TEST(FormulaTest, RejectedTextsGiveTheEmptyFormulaAndTheirMessages) {
    // The quoted part of a message is the text as far as the parser had isolated it, blanks kept.
    // A missing ] is reported with the group (PU [0, 5) and not with the whole formula. The errors
    // column is a std::string so that it can hold kRootMessage as well as literals.
    const struct {
        const char* text;
        std::string errors;
    } cases[] = {
        {"((PU [0, 5]) (up) (left))", "Invalid label in formula: left\n"},
        {"((ET) (|| (up) (left)))", "Invalid label in formula: left\n"},
        // Both operands of a conjunction are parsed and report themselves.
        {"((LRA) (&& (l1) (! (l2))))", "Invalid label in formula: l1\nInvalid label in formula: l2\n"},
        // The right operand is not parsed once the left one failed.
        {"((PU [0, 5]) (left) (right))", "Invalid label in formula: left\n"},
        {"((XY) (up))", kRootMessage},
        {"((et) (up))", kRootMessage},
        {"((ET) (UP))", "Invalid label in formula: UP\n"},
        // Labels are looked up exactly, blanks included.
        {"((ET) ( down ))", "Invalid label in formula:  down \n"},
        // Texts that cannot be cut into their parts.
        {"", kRootMessage},
        {"((PU)", "Missing ')' in formula: '((PU)'\n"},
        {"((ET)(up))", kRootMessage},
        {"((PU [0 5]) (up) (down))", kRootMessage},
        {"((PU [0, 5]) (up))", kRootMessage},
        {"((LRA) (! up))", "Invalid label in formula: ! up\n"},
        {"((ET) (&& (up)))", "Invalid label in formula: && (up)\n"},
        {"((ET) (|| up down))", "Invalid label in formula: || up down\n"},
        {"(", "Missing ')' in formula: '('\n"},
        // Text the grammar has no place for, and bounds that are no time
        // interval, would convert another formula than the one written.
        {"((PU [0, 5]) (tt) (up)) junk", "Unexpected text in formula: 'junk'\n"},
        {"((PU [0, 5]) (tt) (up)", "Missing ')' in formula: '((PU [0, 5]) (tt) (up)'\n"},
        {"((PU [0, 5]) (tt) (up) (down))", "Unexpected text in formula: '(down)'\n"},
        {"((PU [0, 5]) x (tt) (up))", "Unexpected text in formula: 'x'\n"},
        {"((PU [0, 5]) (tt) x (up))", "Unexpected text in formula: 'x'\n"},
        {"((PU [0, 5] x) (tt) (up))", "Unexpected text in formula: 'x'\n"},
        {"((PU [0, 5) (tt) (up))", "Missing ']' in formula: '(PU [0, 5)'\n"},
        {"((PU [0, 5)) (tt) (up))", "Unexpected text in formula: '(tt) (up))'\n"},
        {"((PU [a, 5]) (up) (down))", "Time bound is not a number in formula: 'a'\n"},
        {"((PU [0, 5h]) (up) (down))", "Time bound is not a number in formula: '5h'\n"},
        {"((PU [, 5]) (up) (down))", "Time bound is not a number in formula: ''\n"},
        {"((PU [0, 1.5]) (up) (down))", "Time bound is not a number in formula: '1.5'\n"},
        {"((PU [0, -5]) (up) (down))", "Negative time bound in formula: '-5'\n"},
        {"((PU [-1, 5]) (up) (down))", "Negative time bound in formula: '-1'\n"},
        {"((PU [5, 1]) (up) (down))", "Lower time bound 5 is above the upper time bound 1 in formula.\n"},
        {"((ET)x(up))", "Unexpected text in formula: 'x'\n"},
        {"((ET) (up) (down))", "Unexpected text in formula: '(down)'\n"},
        {"((LRA) (! (up) junk))", "Unexpected text in formula: 'junk'\n"},
        {"((LRA) (! x (up)))", "Unexpected text in formula: 'x'\n"},
        {"((ET) (&& (up) (down) (up)))", "Unexpected text in formula: '(up)'\n"},
        {"((ET) (|| x (up) (down)))", "Unexpected text in formula: 'x'\n"},
        {"((ET) (|| (up) x (down)))", "Unexpected text in formula: 'x'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string errors;
        const Formula f = parse(c.text, errors);
        EXPECT_TRUE(f.empty());
        // Nothing of a partly parsed tree may remain: even where the left operand was fine, as in
        // the first case, the root is null.
        EXPECT_EQ(f.getRootNode(), nullptr);
        EXPECT_EQ(errors, c.errors);
    }
    // The parser itself answers null for such texts.
    testing::internal::CaptureStderr();
    // Called like this, the parser reads the text as an operand. The empty text is then an invalid
    // label with an empty name, while the Formula constructor answers it with the root message.
    EXPECT_EQ(FormulaNode::createNode("(! up)", kLabels, false), nullptr);
    EXPECT_EQ(FormulaNode::createNode("", kLabels, false), nullptr);
    // Both calls share one capture, so their messages arrive joined, in the order of the calls.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Invalid label in formula: ! up\nInvalid label in formula: \n");
}

TEST(FormulaTest, OperandsAndCopies) {
    const Formula f("((PU [1, 4]) (&& (up) (down)) (! (up)))", kLabels);
    // Operands come back as formulas of their own. The pointer comparison below shows that left
    // holds another node than the child inside f, so the two can be destroyed independently.
    const Formula left = f.lhs(), right = f.rhs();
    EXPECT_EQ(left.getType(), sevrin::FN_AND);
    EXPECT_EQ(left.getRootNode()->toString(), "(&& (0) (1))");
    EXPECT_EQ(right.getRootNode()->toString(), "(! (0))");
    EXPECT_NE(left.getRootNode(), f.getRootNode()->getChildNodes()[0]);

    Formula copy(f);
    // Different addresses and the same printed form: the copy has its own tree, which the
    // assignments below can replace while f stays usable for print().
    EXPECT_NE(copy.getRootNode(), f.getRootNode());
    EXPECT_EQ(copy.getRootNode()->toString(), f.getRootNode()->toString());
    copy = right;  // the tree the copy held is released
    EXPECT_EQ(copy.getRootNode()->toString(), "(! (0))");
    // Self-assignment must leave the tree as it was; an assignment that released the old tree
    // before copying would read freed nodes.
    copy = copy;
    EXPECT_EQ(copy.getType(), sevrin::FN_NOT);
    // Assigning the empty formula drops the tree, and copying an empty formula has to cope with a
    // null root.
    copy = Formula();
    EXPECT_TRUE(copy.empty());
    EXPECT_TRUE(Formula(copy).empty());

    // print() writes to standard output, unlike the parse messages. The expected text ends in two
    // newlines because the empty formula contributes a line as well.
    testing::internal::CaptureStdout();
    f.print();
    Formula().print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "((PU) (&& (0) (1)) U[1, 4] (! (0)))\n\n");

    // The empty formula answers the queries that have a natural answer.
    const Formula empty;
    // These queries work without a root, unlike lhs(), which asserts that there is one.
    EXPECT_EQ(empty.nrRootNodeChildren(), 0u);
    EXPECT_EQ(empty.getLowerBound(), -1);
    EXPECT_FALSE(empty.hasNestedPUNode());
    EXPECT_TRUE(empty.getLabelsOccurring(4).none());
}

TEST(FormulaTest, AssembledTrees) {
    // setRhsNode on a node without children leaves a gap at the front; a
    // copy reports the gap and leaves it out.
    auto* until = new ProbabilisticUntilNode(2, 9);
    until->setRhsNode(new LabelNode(1));
    EXPECT_EQ(until->getChildNodes().size(), 2u);
    EXPECT_EQ(until->getChildNodes()[0], nullptr);
    testing::internal::CaptureStdout();
    // Positions shift in the copy: label 1, the right operand at index 1 of until, is child 0 of
    // the clone. The clone belongs to the caller.
    std::unique_ptr<FormulaNode> copy(until->clone());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Adding empty child\n");
    ASSERT_EQ(copy->getChildNodes().size(), 1u);
    EXPECT_EQ(copy->getChildNodes()[0]->toString(), "(1)");

    // Setters replace children; a PU below the root counts as nested.
    until->setLhsNode(new BooleanNode(true));
    // The call above filled the gap at the front; this one replaces the constant it put there, and
    // the next one swaps label 1 for label 3.
    until->setLhsNode(new LabelNode(0));
    until->setRhsNode(new LabelNode(3));
    EXPECT_EQ(until->toString(), "((PU) (0) U[2, 9] (3))");
    auto* both = new AndNode();
    // A null child is refused and leaves no gap, as the printed tree with just two operands shows
    // below.
    EXPECT_FALSE(both->addChildNode(nullptr));
    // From here on the raw pointers are handed upward: until to both, both to root, and root to
    // the formula, which then owns the whole tree. None of them may be deleted here.
    EXPECT_TRUE(both->addChildNode(until));
    EXPECT_TRUE(both->addChildNode(new NotNode(new LabelNode(2))));
    auto* root = new AltRootNode(sevrin::FN_LRA);
    root->setChildNode(both);
    const Formula f(root);
    EXPECT_TRUE(f.hasNestedPUNode());
    EXPECT_EQ(f.getRootNode()->toString(), "((LRA) (&& ((PU) (0) U[2, 9] (3)) (! (2))))");
    // Labels 0, 2 and 3 occur at different depths, which gives 01101 in five bits. Nodes built by
    // hand carry their numbers directly, so label 3 needs no entry in kLabels.
    EXPECT_EQ(bits(f.getLabelsOccurring(5)), "01101");
    EXPECT_FALSE(Formula("((PU [0, 1]) (up) (down))", kLabels).hasNestedPUNode());
}

// ((ET) (! (! ... (up) ...))) with `nots` negations: nots + 2 nested groups.
std::string negations(unsigned nots) {
    std::string text = "((ET) ";
    for (unsigned i = 0; i < nots; ++i) text += "(! ";
    text += "(up)";
    // One closing brace for each negation and a last one for the outer group. For nots = 1 the
    // text is ((ET) (! (up))).
    return text + std::string(nots, ')') + ")";
}

TEST(FormulaTest, NestingIsBounded) {
    std::string errors;
    // 998 negations, the outer group and (up) make 1000 nested groups, the deepest nesting
    // accepted; one more is rejected below. The label query and the copy that follow have to
    // handle the full depth too.
    const Formula deepest = parse(negations(998), errors);
    ASSERT_FALSE(deepest.empty()) << errors;
    EXPECT_EQ(bits(deepest.getLabelsOccurring(3)), "001");
    EXPECT_FALSE(Formula(deepest).empty());

    EXPECT_TRUE(parse(negations(999), errors).empty());
    EXPECT_EQ(errors, "The formula is nested more than 1000 levels deep.\n");
    // A nesting that copied its text at every level took gigabytes.
    EXPECT_TRUE(parse(negations(100000), errors).empty());
    EXPECT_EQ(errors, "The formula is nested more than 1000 levels deep.\n");
}

TEST(FormulaTest, MatchingClosingBrace) {
    const std::string text = "(a(b)c)d(";
    // By index, 0 and 2 open, 4 and 6 close, and 8 opens without being closed. From 0 the inner
    // pair has to be skipped before 6 matches. A start that is no opening brace, the letter at 1,
    // returns itself, and a brace without a partner gives the largest unsigned value.
    EXPECT_EQ(findMatchingClosingBrace(0, text), 6u);
    EXPECT_EQ(findMatchingClosingBrace(2, text), 4u);
    EXPECT_EQ(findMatchingClosingBrace(1, text), 1u);
    EXPECT_EQ(findMatchingClosingBrace(8, text), unsigned(-1));
}

#ifndef NDEBUG
TEST(FormulaTest, BrokenPreconditionsAreAssertions) {
    // The statements run in child processes that are expected to abort. In this style the child
    // starts the test program anew instead of continuing from a plain fork, which can hang when
    // other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Formula().lhs(), "mRootNode != nullptr");
    // The expected text is a regular expression, so the bars of the condition are escaped.
    EXPECT_DEATH(AltRootNode(sevrin::FN_AND), "tp == FN_ET \\|\\| tp == FN_LRA");
    // The label down is number 1, but a set of one bit has just position 0, so Boost's own range
    // check fails. Callers must ask for more bits than the highest label number in the formula.
    EXPECT_DEATH(Formula("((ET) (down))", kLabels).getLabelsOccurring(1), "pos < m_num_bits");
}
#endif

}  // namespace
