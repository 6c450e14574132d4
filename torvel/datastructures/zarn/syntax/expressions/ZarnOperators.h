#pragma once

#include <string_view>

namespace torvel {

// What an operator computes and which operands it admits; the result-type
// traits and the node evaluation are chosen by it.
enum class OperatorGroup {
    Arithmetic,         // + - * / over any numeric operands
    IntegerArithmetic,  // mod, over int and interval only
    Ordering,           // < <= > >=
    Equality,           // = !=
    Logic,              // and or imp iff
    LogicNegation,      // not
    ArithmeticNegation  // unary -
};

// Operator tags: empty classes that name an operator as a template argument.
// `token` is the operator's text in the model syntax and in messages.

struct ZarnPlus {
    static constexpr std::string_view token = "+";
    static constexpr OperatorGroup group = OperatorGroup::Arithmetic;
};
struct ZarnMinus {
    static constexpr std::string_view token = "-";
    static constexpr OperatorGroup group = OperatorGroup::Arithmetic;
};
struct ZarnMultiply {
    static constexpr std::string_view token = "*";
    static constexpr OperatorGroup group = OperatorGroup::Arithmetic;
};
struct ZarnDivide {
    static constexpr std::string_view token = "/";
    static constexpr OperatorGroup group = OperatorGroup::Arithmetic;
};
struct ZarnMod {
    static constexpr std::string_view token = "mod";
    static constexpr OperatorGroup group = OperatorGroup::IntegerArithmetic;
};
struct ZarnLt {
    static constexpr std::string_view token = "<";
    static constexpr OperatorGroup group = OperatorGroup::Ordering;
};
struct ZarnLEq {
    static constexpr std::string_view token = "<=";
    static constexpr OperatorGroup group = OperatorGroup::Ordering;
};
struct ZarnGt {
    static constexpr std::string_view token = ">";
    static constexpr OperatorGroup group = OperatorGroup::Ordering;
};
struct ZarnGEq {
    static constexpr std::string_view token = ">=";
    static constexpr OperatorGroup group = OperatorGroup::Ordering;
};
struct ZarnEq {
    static constexpr std::string_view token = "=";
    static constexpr OperatorGroup group = OperatorGroup::Equality;
};
struct ZarnNEq {
    static constexpr std::string_view token = "!=";
    static constexpr OperatorGroup group = OperatorGroup::Equality;
};
struct ZarnAnd {
    static constexpr std::string_view token = "and";
    static constexpr OperatorGroup group = OperatorGroup::Logic;
};
struct ZarnOr {
    static constexpr std::string_view token = "or";
    static constexpr OperatorGroup group = OperatorGroup::Logic;
};
struct ZarnImp {
    static constexpr std::string_view token = "imp";
    static constexpr OperatorGroup group = OperatorGroup::Logic;
};
struct ZarnIff {
    static constexpr std::string_view token = "iff";
    static constexpr OperatorGroup group = OperatorGroup::Logic;
};
struct ZarnNot {
    static constexpr std::string_view token = "not";
    static constexpr OperatorGroup group = OperatorGroup::LogicNegation;
};
struct ZarnInvert {
    static constexpr std::string_view token = "-";
    static constexpr OperatorGroup group = OperatorGroup::ArithmeticNegation;
};

}  // namespace torvel
