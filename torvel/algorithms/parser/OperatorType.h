#pragma once

namespace torvel {
namespace parser {

// Operator codes of the model file. The underlying type is fixed because the
// file may carry the unnamed codes 11, 13 and 14, which build no node.
enum OperatorType : int {
    LessThan = 0,        // "<"
    LessOrEqual = 1,     // "<="
    GreaterThan = 2,     // ">"
    GreaterOrEqual = 3,  // ">="
    Equal = 4,           // "="
    NotEqual = 5,        // "!="
    Plus = 6,            // "+"
    Minus = 7,           // "-"
    Multiply = 8,        // "*"
    Divide = 9,          // "/"
    And = 10,            // "and"
    Or = 12,             // "or"
    Not = 15,            // "not"
    UnaryMinus = 16,     // unary "-"
    Iff = 17,            // "iff"
    Imp = 18,            // "imp"
    Mod = 19,            // "mod"
};

}  // namespace parser
}  // namespace torvel
