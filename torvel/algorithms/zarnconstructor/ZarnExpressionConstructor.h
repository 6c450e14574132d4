#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnOperators.h"

#include <boost/spirit/home/support/detail/hold_any.hpp>

#include <istream>  // hold_any streams the values it holds; callers fill one
#include <string>
#include <string_view>
#include <type_traits>

namespace torvel {

class ZarnExpressionTree;
class ZarnValue;
class ZarnVariable;
template <class T>
class TypedZarnExpressionTree;

// Builds typed expression nodes from operand trees whose value types are
// known only at run time, and the leaves of expression trees.
//
// Operator nodes: expressionTree<Op>(lhs, rhs) for the binary operators and
// expressionTree<Op>(operand) for `not` and unary minus. The operands' tags
// pick the operand types; BinaryResultType / UnaryResultType decide at
// compile time whether the operator admits them and of which value type the
// node is. An admitted combination gives a new node that owns the operands
// (left first, never swapped). Any other combination gives null, leaves the
// operands with the caller and logs one ERROR line on "root.exprconstr"
// ("Unsupported operator types: bool / mode"). An operand whose tag is above
// 7 gives null without a line. Operands must not be null.
//
// The operator members are defined in ZarnExpressionConstructorImpl.h and
// compiled once, for the operators of the language, in this directory's
// source files; other code uses them through this header.
class ZarnExpressionConstructor {
public:
    ZarnExpressionConstructor() = default;

    // Binary operator node over two operand trees.
    template <class Op>
    static ZarnExpressionTree* expressionTree(ZarnExpressionTree* lhs, ZarnExpressionTree* rhs);
    // The same once the left operand's type is known.
    template <class Op, class LhsType>
    static ZarnExpressionTree* expressionTree(TypedZarnExpressionTree<LhsType>* lhs,
                                              ZarnExpressionTree* rhs);
    // Unary operator node (ZarnNot, ZarnInvert) over one operand tree.
    template <class Op>
    static ZarnExpressionTree* expressionTree(ZarnExpressionTree* operand);

    // The node of Op over operands of known types when ResultType (the
    // BinaryResultType of Op, LhsType, RhsType) admits them ...
    template <class Op, class ResultType, class LhsType, class RhsType>
    static std::enable_if_t<ResultType::valid, TypedZarnExpressionTree<typename ResultType::type>*>
    makeOperator(TypedZarnExpressionTree<LhsType>* lhs, TypedZarnExpressionTree<RhsType>* rhs);
    // ... and the refusal (log, null) otherwise.
    template <class Op, class ResultType, class LhsType, class RhsType>
    static std::enable_if_t<!ResultType::valid, TypedZarnExpressionTree<typename ResultType::type>*>
    makeOperator(TypedZarnExpressionTree<LhsType>* lhs, TypedZarnExpressionTree<RhsType>* rhs);
    // The same for one operand, ResultType being UnaryResultType<Op, SubType>.
    template <class Op, class ResultType, class SubType>
    static std::enable_if_t<ResultType::valid, TypedZarnExpressionTree<typename ResultType::type>*>
    makeOperator(TypedZarnExpressionTree<SubType>* operand);
    template <class Op, class ResultType, class SubType>
    static std::enable_if_t<!ResultType::valid, TypedZarnExpressionTree<typename ResultType::type>*>
    makeOperator(TypedZarnExpressionTree<SubType>* operand);

    // Constant leaf of the tag's value type holding a copy of the value in
    // `value`, which must be exactly the type's AssociatedDataType (bool,
    // double, long, std::string or const RealisedMode*); otherwise
    // boost::spirit::bad_any_cast is thrown before anything is allocated.
    // Owned by the caller. A hold_any cannot store a pointer to const (its
    // in-place storage casts the constness away and does not compile), so the
    // mode row refuses every holder there is; mode literals are made as
    // TypedZarnValue<ZarnModeVal> directly.
    static ZarnValue* expressionTree(ZarnDataTypeTag tag,
                                     const boost::spirit::basic_hold_any<char>& value);
    // Variable leaf of the tag's value type named `name`. Owned by the caller.
    //
    // Both leaf makers throw std::invalid_argument for a tag above 7.
    static ZarnVariable* expressionVariable(ZarnDataTypeTag tag, const std::string& name);

private:
    // `tree` as the typed tree of value type T, which its tag names.
    template <class T>
    static TypedZarnExpressionTree<T>* typedOperand(ZarnExpressionTree* tree);

    // Logs "Unsupported operator types: <left> <token> <right>", or
    // "... <operand> <token>" when `rightType` is empty, if ERROR is enabled.
    static void logUnsupportedTypes(std::string_view leftType, std::string_view token,
                                    std::string_view rightType);
};

// The operators of the language, by the source file that compiles them.
#define TORVEL_FOR_EACH_ARITHMETIC_OPERATOR(X) \
    X(ZarnPlus)                                \
    X(ZarnMinus)                               \
    X(ZarnMultiply)                            \
    X(ZarnDivide)                              \
    X(ZarnMod)

#define TORVEL_FOR_EACH_COMPARISON_OPERATOR(X) \
    X(ZarnEq)                                  \
    X(ZarnNEq)                                 \
    X(ZarnLt)                                  \
    X(ZarnLEq)                                 \
    X(ZarnGt)                                  \
    X(ZarnGEq)

#define TORVEL_FOR_EACH_LOGIC_OPERATOR(X) \
    X(ZarnAnd)                            \
    X(ZarnOr)                             \
    X(ZarnImp)                            \
    X(ZarnIff)

// Instances of one binary operator: the entry and its eight second layers.
// `Kind` is `template` (instantiation) or `extern template` (declaration).
#define TORVEL_ZARN_BINARY_CONSTRUCTOR(Kind, Op)                                                 \
    Kind ZarnExpressionTree* ZarnExpressionConstructor::expressionTree<Op>(ZarnExpressionTree*,  \
                                                                           ZarnExpressionTree*); \
    TORVEL_ZARN_SECOND_LAYER(Kind, Op, ZarnBool)                                                 \
    TORVEL_ZARN_SECOND_LAYER(Kind, Op, ZarnReal)                                                 \
    TORVEL_ZARN_SECOND_LAYER(Kind, Op, ZarnInt)                                                  \
    TORVEL_ZARN_SECOND_LAYER(Kind, Op, ZarnContinuous)                                           \
    TORVEL_ZARN_SECOND_LAYER(Kind, Op, ZarnClock)                                                \
    TORVEL_ZARN_SECOND_LAYER(Kind, Op, ZarnEnum)                                                 \
    TORVEL_ZARN_SECOND_LAYER(Kind, Op, ZarnInterval)                                             \
    TORVEL_ZARN_SECOND_LAYER(Kind, Op, ZarnModeVal)

#define TORVEL_ZARN_SECOND_LAYER(Kind, Op, T)                                  \
    Kind ZarnExpressionTree* ZarnExpressionConstructor::expressionTree<Op, T>( \
        TypedZarnExpressionTree<T>*, ZarnExpressionTree*);

#define TORVEL_ZARN_UNARY_CONSTRUCTOR(Kind, Op) \
    Kind ZarnExpressionTree* ZarnExpressionConstructor::expressionTree<Op>(ZarnExpressionTree*);

#define TORVEL_EXTERN_BINARY_CONSTRUCTOR(Op) TORVEL_ZARN_BINARY_CONSTRUCTOR(extern template, Op)
TORVEL_FOR_EACH_ARITHMETIC_OPERATOR(TORVEL_EXTERN_BINARY_CONSTRUCTOR)
TORVEL_FOR_EACH_COMPARISON_OPERATOR(TORVEL_EXTERN_BINARY_CONSTRUCTOR)
TORVEL_FOR_EACH_LOGIC_OPERATOR(TORVEL_EXTERN_BINARY_CONSTRUCTOR)
#undef TORVEL_EXTERN_BINARY_CONSTRUCTOR
TORVEL_ZARN_UNARY_CONSTRUCTOR(extern template, ZarnInvert)
TORVEL_ZARN_UNARY_CONSTRUCTOR(extern template, ZarnNot)

}  // namespace torvel
