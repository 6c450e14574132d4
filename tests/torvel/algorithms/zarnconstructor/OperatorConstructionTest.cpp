/*
 * Checks which operand types each operator of the expression constructor admits, and what node or
 * log line comes out. Tables give the expected result type for each operand pair or single
 * operand, and the parameterised tests walk through them completely for each operator. An admitted
 * call returns a node that takes over its operands, while a refused call returns null, logs one
 * error and leaves the operands with the caller. The tests therefore release their operands only
 * once a node has been seen. The last tests look at the concrete node classes and at the inner
 * dispatch step.
 */
#include "torvel/algorithms/zarnconstructor/ZarnExpressionConstructor.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"

#include "ConstructorTestParts.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <log4cplus/loglevel.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace torvel;
using testparts::childrenOf;
using testparts::kTypeKeywords;
using testparts::operand;
using testparts::printed;
using testparts::TreePtr;
using testsupport::LogCapture;

// This must be the logger the constructor writes to. With another name the checks for an empty log
// would pass without proving anything, and only the refusal checks would fail.
const char* const kLogger = "root.exprconstr";

// Result type of each ordered operand pair (row: left operand, column:
// right operand, both in tag order bool real int continuous clock enum
// interval mode); "-" marks a refused pair.
using Grid = std::array<std::array<const char*, 8>, 8>;

// The result is the stronger of the two operand types in the order continuous, clock, real, int,
// interval, so the table is symmetric: int with clock gives clock, clock with continuous gives
// continuous. Only interval with interval stays interval. Bool, enum and mode take no part.
const Grid kArithmetic = {{
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "real", "real", "continuous", "clock", "-", "real", "-"},
    {"-", "real", "int", "continuous", "clock", "-", "int", "-"},
    {"-", "continuous", "continuous", "continuous", "continuous", "-", "continuous", "-"},
    {"-", "clock", "clock", "continuous", "clock", "-", "clock", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "real", "int", "continuous", "clock", "-", "interval", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
}};

// Only int and interval are admitted, and a single int operand is enough to make the result int.
const Grid kModulo = {{
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "int", "-", "-", "-", "int", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "int", "-", "-", "-", "interval", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
}};

// Any two of the five numeric types may be compared, which makes 25 admitted pairs, each with a
// bool result.
const Grid kOrdering = {{
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "bool", "bool", "bool", "bool", "-", "bool", "-"},
    {"-", "bool", "bool", "bool", "bool", "-", "bool", "-"},
    {"-", "bool", "bool", "bool", "bool", "-", "bool", "-"},
    {"-", "bool", "bool", "bool", "bool", "-", "bool", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "bool", "bool", "bool", "bool", "-", "bool", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
}};

// This is the ordering table plus bool, enum and mode, each comparable only with itself: 28
// admitted pairs.
const Grid kEquality = {{
    {"bool", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "bool", "bool", "bool", "bool", "-", "bool", "-"},
    {"-", "bool", "bool", "bool", "bool", "-", "bool", "-"},
    {"-", "bool", "bool", "bool", "bool", "-", "bool", "-"},
    {"-", "bool", "bool", "bool", "bool", "-", "bool", "-"},
    {"-", "-", "-", "-", "-", "bool", "-", "-"},
    {"-", "bool", "bool", "bool", "bool", "-", "bool", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "bool"},
}};

const Grid kLogic = {{
    {"bool", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
    {"-", "-", "-", "-", "-", "-", "-", "-"},
}};

// Result type of each operand type for the unary operators.
using Row = std::array<const char*, 8>;
const Row kNegation = {"bool", "-", "-", "-", "-", "-", "-", "-"};
// Unlike the mixed arithmetic above, the operand's own type is kept, so minus an interval is again
// an interval.
const Row kUnaryMinus = {"-", "real", "int", "continuous", "clock", "-", "interval", "-"};

// The position of a keyword in kTypeKeywords is its tag, so "clock" gives 4. A text that is not in
// the list gives the length of the list, which is why callers filter out "-" first.
unsigned int tagOfKeyword(const std::string& keyword) {
    return static_cast<unsigned int>(
        std::find(kTypeKeywords.begin(), kTypeKeywords.end(), keyword) - kTypeKeywords.begin());
}

using BinaryEntry = ZarnExpressionTree* (*)(ZarnExpressionTree*, ZarnExpressionTree*);
using UnaryEntry = ZarnExpressionTree* (*)(ZarnExpressionTree*);

struct BinaryCase {
    const char* name;
    // Entries work on raw pointers: whether the operands have changed hands can be told only from
    // the result, where null means they have not.
    BinaryEntry entry;
    std::string token;
    // A pointer, because operators of one family share a table; the four arithmetic ones all refer
    // to kArithmetic.
    const Grid* grid;
};

struct UnaryCase {
    const char* name;
    UnaryEntry entry;
    std::string token;
    const Row* row;
};

// GoogleTest finds PrintTo through the argument's namespace and uses it in messages; otherwise it
// would dump the bytes of the struct.
void PrintTo(const BinaryCase& op, std::ostream* stream) {
    *stream << op.name;
}
void PrintTo(const UnaryCase& op, std::ostream* stream) {
    *stream << op.name;
}

// The constructor overloads expressionTree for one and for two operands, and the type of the entry
// field selects the one meant. The names become part of the test names, so they must be unique and
// made of characters that GoogleTest accepts.
const BinaryCase kBinaryCases[] = {
    {"Plus", &ZarnExpressionConstructor::expressionTree<ZarnPlus>, "+", &kArithmetic},
    {"Minus", &ZarnExpressionConstructor::expressionTree<ZarnMinus>, "-", &kArithmetic},
    {"Multiply", &ZarnExpressionConstructor::expressionTree<ZarnMultiply>, "*", &kArithmetic},
    {"Divide", &ZarnExpressionConstructor::expressionTree<ZarnDivide>, "/", &kArithmetic},
    {"Mod", &ZarnExpressionConstructor::expressionTree<ZarnMod>, "mod", &kModulo},
    {"Lt", &ZarnExpressionConstructor::expressionTree<ZarnLt>, "<", &kOrdering},
    {"LEq", &ZarnExpressionConstructor::expressionTree<ZarnLEq>, "<=", &kOrdering},
    {"Gt", &ZarnExpressionConstructor::expressionTree<ZarnGt>, ">", &kOrdering},
    {"GEq", &ZarnExpressionConstructor::expressionTree<ZarnGEq>, ">=", &kOrdering},
    {"Eq", &ZarnExpressionConstructor::expressionTree<ZarnEq>, "=", &kEquality},
    {"NEq", &ZarnExpressionConstructor::expressionTree<ZarnNEq>, "!=", &kEquality},
    {"And", &ZarnExpressionConstructor::expressionTree<ZarnAnd>, "and", &kLogic},
    {"Or", &ZarnExpressionConstructor::expressionTree<ZarnOr>, "or", &kLogic},
    {"Imp", &ZarnExpressionConstructor::expressionTree<ZarnImp>, "imp", &kLogic},
    {"Iff", &ZarnExpressionConstructor::expressionTree<ZarnIff>, "iff", &kLogic},
};

const UnaryCase kUnaryCases[] = {
    {"Not", &ZarnExpressionConstructor::expressionTree<ZarnNot>, "not", &kNegation},
    {"UnaryMinus", &ZarnExpressionConstructor::expressionTree<ZarnInvert>, "-", &kUnaryMinus},
};

// An admitted node: of the expected value type, over the given operands in
// argument order, printed with the token between them; nothing logged.
void expectNode(const ZarnExpressionTree& node, const std::string& result,
                const std::vector<const ZarnExpressionTree*>& operands, const std::string& text,
                const LogCapture& log) {
    EXPECT_EQ(node.type(), testparts::tagOf(tagOfKeyword(result)));
    // Compares addresses: the node must hold the very operands passed in, not copies, and in the
    // order of the arguments.
    EXPECT_EQ(childrenOf(node), operands);
    EXPECT_EQ(printed(node), text);
    EXPECT_TRUE(log.lines().empty());
}

class BinaryConstructionTest : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryConstructionTest, BuildsExactlyTheAdmittedPairs) {
    const BinaryCase& op = GetParam();
    for (unsigned int left = 0; left < 8; ++left) {
        for (unsigned int right = 0; right < 8; ++right) {
            const std::string result = (*op.grid)[left][right];
            SCOPED_TRACE(kTypeKeywords[left] + " " + op.token + " " + kTypeKeywords[right]);
            // Fresh operands are needed for each pair, since an admitted pair gives them away to
            // the node.
            TreePtr lhs = operand(left, "a");
            TreePtr rhs = operand(right, "b");
            LogCapture log(kLogger);
            TreePtr node(op.entry(lhs.get(), rhs.get()));
            if (result != "-") {
                ASSERT_NE(node, nullptr);
                // From here on the node owns both operands. Without the release they would be
                // deleted twice, and releasing before the null check above would leak them on a
                // failure.
                expectNode(*node, result, {lhs.release(), rhs.release()}, "a " + op.token + " b",
                           log);
                continue;
            }
            EXPECT_EQ(node, nullptr);
            EXPECT_EQ(log.lines(), std::vector<std::string>{
                                       "ERROR Unsupported operator types: " + kTypeKeywords[left] +
                                       " " + op.token + " " + kTypeKeywords[right]});
            // The operands stay with the caller, untouched.
            EXPECT_EQ(printed(*lhs), "a");
            EXPECT_EQ(printed(*rhs), "b");

            // The first refusal is still recorded, so it is cleared before the same call is
            // repeated. With the level raised to FATAL the ERROR line must reach neither capture,
            // while the result stays null. The repeat can use the same operands because a refusal
            // leaves them alone.
            log.clear();
            LogCapture quiet(kLogger, log4cplus::FATAL_LOG_LEVEL);
            EXPECT_EQ(op.entry(lhs.get(), rhs.get()), nullptr);
            EXPECT_TRUE(quiet.lines().empty());
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_P(BinaryConstructionTest, GivesNullWithoutLogForTagsAboveSeven) {
    const BinaryCase& op = GetParam();
    LogCapture log(kLogger);
    for (unsigned int tag : {8u, 255u}) {
        // This node lives on the stack, so the entry must not take it over. It is tried on the
        // left, on the right and on both sides, because either operand may be the one that is
        // dispatched first.
        testparts::UntypedNode untyped(tag);
        for (unsigned int other = 0; other < 8; ++other) {
            TreePtr typed = operand(other, "b");
            EXPECT_EQ(op.entry(&untyped, typed.get()), nullptr);
            EXPECT_EQ(op.entry(typed.get(), &untyped), nullptr);
        }
        EXPECT_EQ(op.entry(&untyped, &untyped), nullptr);
    }
    // One capture spans the loops, so this single check covers all 34 calls. A tag out of range is
    // silent, unlike a refused pair of known types.
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Operators, BinaryConstructionTest, ::testing::ValuesIn(kBinaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

class UnaryConstructionTest : public ::testing::TestWithParam<UnaryCase> {};

TEST_P(UnaryConstructionTest, BuildsExactlyTheAdmittedTypes) {
    const UnaryCase& op = GetParam();
    for (unsigned int tag = 0; tag < 8; ++tag) {
        const std::string result = (*op.row)[tag];
        SCOPED_TRACE(op.token + " " + kTypeKeywords[tag]);
        TreePtr sub = operand(tag, "a");
        LogCapture log(kLogger);
        TreePtr node(op.entry(sub.get()));
        if (result != "-") {
            ASSERT_NE(node, nullptr);
            // As in the binary case, the operand is released only after the node is known to
            // exist. The expected text has the token in front, "not a" for example.
            expectNode(*node, result, {sub.release()}, op.token + " a", log);
            continue;
        }
        EXPECT_EQ(node, nullptr);
        // The keyword comes first.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR Unsupported operator types: " +
                                                        kTypeKeywords[tag] + " " + op.token});
        EXPECT_EQ(printed(*sub), "a");

        // The same repetition as for binary operators: the threshold may change what is logged,
        // but not what is returned.
        log.clear();
        LogCapture quiet(kLogger, log4cplus::FATAL_LOG_LEVEL);
        EXPECT_EQ(op.entry(sub.get()), nullptr);
        EXPECT_TRUE(quiet.lines().empty());
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_P(UnaryConstructionTest, GivesNullWithoutLogForTagsAboveSeven) {
    LogCapture log(kLogger);
    for (unsigned int tag : {8u, 255u}) {
        testparts::UntypedNode untyped(tag);
        EXPECT_EQ(GetParam().entry(&untyped), nullptr);
    }
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Operators, UnaryConstructionTest, ::testing::ValuesIn(kUnaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds op over fresh variables of the two tags.
template <class Op>
TreePtr built(unsigned int left, unsigned int right) {
    // Suited to admitted pairs only: the operands are released before the call, and a refusal
    // would return null and leave them without an owner.
    return TreePtr(ZarnExpressionConstructor::expressionTree<Op>(operand(left, "x").release(),
                                                                 operand(right, "y").release()));
}

template <class Node>
bool isA(const TreePtr& tree) {
    // A null tree gives false, so a refused construction also fails the checks built on this.
    return dynamic_cast<const Node*>(tree.get()) != nullptr;
}

// The node classes: operand types as given, never converted or swapped.
TEST(OperatorNodeClassTest, KeepsTheOperandTypesInArgumentOrder) {
    using C = ZarnExpressionConstructor;
    // The template arguments are operator, result, left, right. Int divided by real is a real node
    // whose left operand is still an int. The extra parentheses keep the macro from splitting the
    // expression at the template commas.
    EXPECT_TRUE((isA<TypedBinaryOperator<ZarnDivide, ZarnReal, ZarnInt, ZarnReal>>(
        built<ZarnDivide>(ZarnIntTag, ZarnRealTag))));
    // Real minus clock and clock minus real both give a clock, so only the last two arguments show
    // that the operands were not exchanged.
    EXPECT_TRUE((isA<TypedBinaryOperator<ZarnMinus, ZarnClock, ZarnReal, ZarnClock>>(
        built<ZarnMinus>(ZarnRealTag, ZarnClockTag))));
    EXPECT_TRUE((isA<TypedBinaryOperator<ZarnMinus, ZarnClock, ZarnClock, ZarnReal>>(
        built<ZarnMinus>(ZarnClockTag, ZarnRealTag))));
    EXPECT_TRUE((isA<TypedBinaryOperator<ZarnMod, ZarnInt, ZarnInterval, ZarnInt>>(
        built<ZarnMod>(ZarnIntervalTag, ZarnIntTag))));
    EXPECT_TRUE((isA<TypedBinaryOperator<ZarnGt, ZarnBool, ZarnInt, ZarnReal>>(
        built<ZarnGt>(ZarnIntTag, ZarnRealTag))));
    EXPECT_TRUE((isA<TypedUnaryOperator<ZarnInvert, ZarnInt, ZarnInt>>(
        TreePtr(C::expressionTree<ZarnInvert>(operand(ZarnIntTag, "i").release())))));
    EXPECT_TRUE((isA<TypedUnaryOperator<ZarnNot, ZarnBool, ZarnBool>>(
        TreePtr(C::expressionTree<ZarnNot>(operand(ZarnBoolTag, "p").release())))));
}

// The second layer is callable on its own with a typed left operand.
TEST(OperatorSecondLayerTest, DispatchesOnTheRightOperand) {
    using C = ZarnExpressionConstructor;
    LogCapture log(kLogger);
    auto* left = dynamic_cast<TypedZarnExpressionTree<ZarnBool>*>(operand(0, "p").release());
    // The cast needed the raw pointer, so the released operand gets an owner again at once; the
    // refused call below must not take it over.
    TreePtr owner(left);
    TreePtr mode = operand(7, "m");
    EXPECT_EQ((C::expressionTree<ZarnImp, ZarnBool>(left, mode.get())), nullptr);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"ERROR Unsupported operator types: bool imp mode"});

    TreePtr right = operand(0, "q");
    // The left operand is used again after the refusal. Ownership of both operands moves to the
    // node only after the null check.
    TreePtr node(C::expressionTree<ZarnImp, ZarnBool>(left, right.get()));
    ASSERT_NE(node, nullptr);
    owner.release();
    right.release();
    EXPECT_EQ(printed(*node), "p imp q");
}

}  // namespace
