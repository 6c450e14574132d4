/*
 * Compares the operator result-type traits with a table written out by hand, mostly at compile
 * time, so a deviation stops the build. Index sequences run over the 8 x 8 operand tags, and folds
 * combine the per-cell comparisons into one constant. The macro lists of node classes are then
 * checked to hold valid, distinct combinations in the number the traits admit. Finally the test at
 * the end builds a node for each admitted pair and examines it at run time.
 */
#include "torvel/datastructures/zarn/syntax/expressions/ResultType.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedBinaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedUnaryOperator.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include "RecordingVisitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace torvel;

namespace {

// The result-type table written out cell by cell, rows the left operand and
// columns the right operand, both in tag order (bool real int continuous
// clock enum interval mode). A cell is the letter of the `type` member:
// b r i c k e v m; upper case where the combination is valid.
constexpr const char* arithmeticGrid =
    "bbbbbbbb"
    "rRRCKrRr"
    "iRICKiIi"
    "cCCCCcCc"
    "kKKCKkKk"
    "eeeeeeee"
    "vRICKvVv"
    "mmmmmmmm";
// The letters match the arithmetic grid; just the case differs. Valid are the four pairs of int
// and interval, but an invalid numeric pair still carries the type arithmetic would give: int mod
// real is r.
constexpr const char* modGrid =
    "bbbbbbbb"
    "rrrckrrr"
    "irIckiIi"
    "cccccccc"
    "kkkckkkk"
    "eeeeeeee"
    "vrIckvVv"
    "mmmmmmmm";
// The result type is bool throughout, also in invalid cells. Valid are the 5 x 5 pairs of real,
// int, continuous, clock and interval.
constexpr const char* orderingGrid =
    "bbbbbbbb"
    "bBBBBbBb"
    "bBBBBbBb"
    "bBBBBbBb"
    "bBBBBbBb"
    "bbbbbbbb"
    "bBBBBbBb"
    "bbbbbbbb";
// The ordering grid plus bool, enum and mode, each paired with itself: 25 + 3 = 28 valid cells.
constexpr const char* equalityGrid =
    "Bbbbbbbb"
    "bBBBBbBb"
    "bBBBBbBb"
    "bBBBBbBb"
    "bBBBBbBb"
    "bbbbbBbb"
    "bBBBBbBb"
    "bbbbbbbB";
constexpr const char* logicGrid =
    "Bbbbbbbb"
    "bbbbbbbb"
    "bbbbbbbb"
    "bbbbbbbb"
    "bbbbbbbb"
    "bbbbbbbb"
    "bbbbbbbb"
    "bbbbbbbb";
// Unary operators: one row over the operand type.
constexpr const char* notRow = "Bbbbbbbb";
constexpr const char* invertRow = "bRICKeVm";

// Indexed by tag, so the order here must follow the tag order of the grids: tag 3 is c for
// continuous, tag 6 is v for interval.
constexpr char letters[] =
    "bricke"
    "vm";

template <class T>
constexpr char letterOf() {
    return letters[T::tag];
}

// Expects a lower-case letter, which is what the letters table supplies.
constexpr char upper(char c) {
    return static_cast<char>(c - 'a' + 'A');
}

// Reads the type member even if the pair is invalid, so the traits have to define it for every
// pair; validity shows in the letter's case.
template <class Op, class L, class R>
constexpr char binaryCell() {
    using Result = BinaryResultType<Op, L, R>;
    const char letter = letterOf<typename Result::type>();
    return Result::valid ? upper(letter) : letter;
}

// The grid's string pieces join into 64 characters, read row by row. Index 19 is row 19 / 8 = 2
// (int) and column 19 % 8 = 3 (continuous), where the arithmetic grid has C. One wrong cell makes
// the whole fold false.
template <class Op, std::size_t... I>
constexpr bool binaryMatches(const char* grid, std::index_sequence<I...>) {
    return ((binaryCell<Op, TagType<ZarnDataTypeTag(I / 8)>, TagType<ZarnDataTypeTag(I % 8)>>() ==
             grid[I]) &&
            ...);
}

template <class Op>
constexpr bool binaryMatches(const char* grid) {
    return binaryMatches<Op>(grid, std::make_index_sequence<64>());
}

template <class Op, std::size_t... I>
constexpr bool unaryMatches(const char* row, std::index_sequence<I...>) {
    return (
        ((UnaryResultType<Op, TagType<ZarnDataTypeTag(I)>>::valid
              ? upper(letterOf<typename UnaryResultType<Op, TagType<ZarnDataTypeTag(I)>>::type>())
              : letterOf<typename UnaryResultType<Op, TagType<ZarnDataTypeTag(I)>>::type>()) ==
         row[I]) &&
        ...);
}

static_assert(binaryMatches<ZarnPlus>(arithmeticGrid));
static_assert(binaryMatches<ZarnMinus>(arithmeticGrid));
static_assert(binaryMatches<ZarnMultiply>(arithmeticGrid));
static_assert(binaryMatches<ZarnDivide>(arithmeticGrid));
static_assert(binaryMatches<ZarnMod>(modGrid));
static_assert(binaryMatches<ZarnLt>(orderingGrid));
static_assert(binaryMatches<ZarnLEq>(orderingGrid));
static_assert(binaryMatches<ZarnGt>(orderingGrid));
static_assert(binaryMatches<ZarnGEq>(orderingGrid));
static_assert(binaryMatches<ZarnEq>(equalityGrid));
static_assert(binaryMatches<ZarnNEq>(equalityGrid));
static_assert(binaryMatches<ZarnAnd>(logicGrid));
static_assert(binaryMatches<ZarnOr>(logicGrid));
static_assert(binaryMatches<ZarnImp>(logicGrid));
static_assert(binaryMatches<ZarnIff>(logicGrid));
static_assert(unaryMatches<ZarnNot>(notRow, std::make_index_sequence<8>()));
static_assert(unaryMatches<ZarnInvert>(invertRow, std::make_index_sequence<8>()));

// Unary tags are no binary operators and the other way round.
static_assert(!BinaryResultType<ZarnNot, ZarnBool, ZarnBool>::valid);
static_assert(!BinaryResultType<ZarnInvert, ZarnInt, ZarnInt>::valid);
static_assert(!UnaryResultType<ZarnMinus, ZarnInt>::valid);
static_assert(!UnaryResultType<ZarnAnd, ZarnBool>::valid);

// Counting over the traits gives 264 binary and 6 unary combinations.
template <class... Ops>
struct OperatorList {};
using BinaryOperators =
    OperatorList<ZarnPlus, ZarnMinus, ZarnMultiply, ZarnDivide, ZarnMod, ZarnLt, ZarnLEq, ZarnGt,
                 ZarnGEq, ZarnEq, ZarnNEq, ZarnAnd, ZarnOr, ZarnImp, ZarnIff>;

// Adds one for each valid pair; the leading 0 makes the fold an int.
template <class Op, std::size_t... I>
constexpr int validPairs(std::index_sequence<I...>) {
    return (0 + ... +
            int(BinaryResultType<Op, TagType<ZarnDataTypeTag(I / 8)>,
                                 TagType<ZarnDataTypeTag(I % 8)>>::valid));
}

// The list argument is an empty object whose type alone carries the operators to be deduced.
template <class... Ops>
constexpr int validBinary(OperatorList<Ops...>) {
    return (0 + ... + validPairs<Ops>(std::make_index_sequence<64>()));
}

template <class Op, std::size_t... I>
constexpr int validOperands(std::index_sequence<I...>) {
    return (0 + ... + int(UnaryResultType<Op, TagType<ZarnDataTypeTag(I)>>::valid));
}

// Agrees with the grids: 4 x 25 arithmetic, 4 for mod, 4 x 25 ordering, 2 x 28 equality and 4 x 1
// logic make 264.
static_assert(validBinary(BinaryOperators{}) == 264);
static_assert(validOperands<ZarnNot>(std::make_index_sequence<8>()) +
                  validOperands<ZarnInvert>(std::make_index_sequence<8>()) ==
              6);

// The lists of node classes name each valid combination exactly once.
template <class Op, class... Ops>
constexpr int indexIn(OperatorList<Ops...>) {
    // The comma fold runs left to right and advances index for each operator, while found keeps
    // the value from before the step on a match. ZarnMod is fifth in the list and gives 4; an
    // operator that is not listed gives -1.
    int index = 0;
    int found = -1;
    ((std::is_same_v<Op, Ops> ? found = index++ : index++), ...);
    return found;
}

// Packs a combination into one number. Operand tags are below 8, so different triples cannot
// collide: mod of int and interval is 4 * 64 + 2 * 8 + 6 = 278. The trailing comma turns the
// expansion into an initialiser list.
#define TORVEL_TEST_CODE(Op, L, Rt) indexIn<Op>(BinaryOperators{}) * 64 + L::tag * 8 + Rt::tag,
// Each list entry expands to +1, which after the leading 0 forms a sum usable as the array size.
// The VALID macro chains && after a leading true in the same way.
#define TORVEL_TEST_ONE(Op, L, Rt) +1
#define TORVEL_TEST_VALID(Op, L, Rt) &&BinaryResultType<Op, L, Rt>::valid
constexpr int listedBinary = 0 TORVEL_FOR_EACH_BINARY_COMBINATION(TORVEL_TEST_ONE);
constexpr std::array<int, listedBinary> listedCodes = {
    TORVEL_FOR_EACH_BINARY_COMBINATION(TORVEL_TEST_CODE)};
static_assert(listedBinary == 264);
static_assert(true TORVEL_FOR_EACH_BINARY_COMBINATION(TORVEL_TEST_VALID));

// Compares each code with those after it. It has to stay usable in a constant expression because
// the static_assert below calls it.
constexpr bool allDistinct(const std::array<int, listedBinary>& codes) {
    for (std::size_t i = 0; i < codes.size(); ++i) {
        for (std::size_t j = i + 1; j < codes.size(); ++j) {
            if (codes[i] == codes[j]) {
                return false;
            }
        }
    }
    return true;
}
// Closes the argument: 264 entries, each valid and no two alike, against 264 valid combinations in
// the traits, so the list cannot leave one out.
static_assert(allDistinct(listedCodes));

#define TORVEL_TEST_UNARY_ONE(Op, A) +1
#define TORVEL_TEST_UNARY_VALID(Op, A) &&UnaryResultType<Op, A>::valid
static_assert(0 TORVEL_FOR_EACH_UNARY_COMBINATION(TORVEL_TEST_UNARY_ONE) == 6);
static_assert(true TORVEL_FOR_EACH_UNARY_COMBINATION(TORVEL_TEST_UNARY_VALID));

// Builds nodes the way the expression constructors do: instantiated over
// all 64 pairs, making a node where the traits admit the pair.
class NodeCensus {
public:
    template <class Op>
    void binary() {
        binaryPairs<Op>(std::make_index_sequence<64>());
    }
    template <class Op>
    void unary() {
        unaryOperands<Op>(std::make_index_sequence<8>());
    }

    // The two counters together give the number of combinations instantiated, so a pair that was
    // skipped would show in the totals.
    int built = 0;
    int refused = 0;

private:
    // The leaf is owned by whatever node receives it.
    template <class T>
    static TypedZarnValue<T>* leaf() {
        return new TypedZarnValue<T>(typename T::AssociatedDataType(T::DefaultValue));
    }

    template <class Op, std::size_t... I>
    void binaryPairs(std::index_sequence<I...>) {
        (binaryPair<Op, TagType<ZarnDataTypeTag(I / 8)>, TagType<ZarnDataTypeTag(I % 8)>>(), ...);
    }
    template <class Op, std::size_t... I>
    void unaryOperands(std::index_sequence<I...>) {
        (unaryOperand<Op, TagType<ZarnDataTypeTag(I)>>(), ...);
    }

    template <class Op, class L, class R>
    void binaryPair() {
        using Result = BinaryResultType<Op, L, R>;
        // The branch not taken is discarded at compile time, so no node class is instantiated for
        // a pair the traits reject.
        if constexpr (Result::valid) {
            // This pointer type compiles only if the node derives from the typed tree of the
            // traits' result type.
            const std::unique_ptr<TypedZarnExpressionTree<typename Result::type>> node(
                new TypedBinaryOperator<Op, typename Result::type, L, R>(leaf<L>(), leaf<R>()));
            // The rebuild takes its children over, so it gets fresh leaves; the first pair already
            // belongs to node.
            check<Op>(*node, Result::type::tag, "binary", {leaf<L>(), leaf<R>()});
            ++built;
        } else {
            ++refused;
        }
    }

    template <class Op, class A>
    void unaryOperand() {
        using Result = UnaryResultType<Op, A>;
        if constexpr (Result::valid) {
            const std::unique_ptr<ZarnExpressionTree> node(
                new TypedUnaryOperator<Op, typename Result::type, A>(leaf<A>()));
            check<Op>(*node, Result::type::tag, "unary", {leaf<A>()});
            ++built;
        } else {
            ++refused;
        }
    }

    // Type, printed token, visit kind and rebuild over `children`.
    template <class Op>
    static void check(const ZarnExpressionTree& node, ZarnDataTypeTag expected, const char* kind,
                      const std::list<ZarnExpressionTree*>& children) {
        EXPECT_EQ(node.type(), expected) << Op::token;
        testparts::RecordingVisitor visitor(nullptr);
        node.accept(&visitor);
        EXPECT_EQ(visitor.calls, std::vector<std::string>{kind}) << Op::token;
        // Must yield the same class again, and the original node keeps its own children.
        const std::unique_ptr<ZarnExpressionTree> rebuilt(node.clone(children));
        EXPECT_EQ(typeid(*rebuilt), typeid(node)) << Op::token;
        std::ostringstream text;
        node.printZarn(text);
        // Token plus blank occurs in both layouts, "a + b" and "- a", so one search serves both
        // kinds.
        EXPECT_NE(text.str().find(std::string(Op::token) + " "), std::string::npos) << text.str();
    }
};

TEST(ResultTypeTest, NodesExistExactlyForTheAdmittedPairsWithTheTraitsResultType) {
    NodeCensus census;
    census.binary<ZarnPlus>();
    census.binary<ZarnMinus>();
    census.binary<ZarnMultiply>();
    census.binary<ZarnDivide>();
    census.binary<ZarnMod>();
    census.binary<ZarnLt>();
    census.binary<ZarnLEq>();
    census.binary<ZarnGt>();
    census.binary<ZarnGEq>();
    census.binary<ZarnEq>();
    census.binary<ZarnNEq>();
    census.binary<ZarnAnd>();
    census.binary<ZarnOr>();
    census.binary<ZarnImp>();
    census.binary<ZarnIff>();
    EXPECT_EQ(census.built, 264);
    // 15 operators times 64 pairs are 960 combinations; 960 - 264 = 696 are refused.
    EXPECT_EQ(census.refused, 15 * 64 - 264);

    // A fresh census, so its counts start at zero: 2 operators times 8 operand types are 16, of
    // which 6 are built and 10 refused.
    NodeCensus unary;
    unary.unary<ZarnNot>();
    unary.unary<ZarnInvert>();
    EXPECT_EQ(unary.built, 6);
    EXPECT_EQ(unary.refused, 10);
}

}  // namespace
