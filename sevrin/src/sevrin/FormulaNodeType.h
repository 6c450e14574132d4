#ifndef SEVRIN_FORMULANODETYPE_H
#define SEVRIN_FORMULANODETYPE_H

namespace sevrin {

// Node types of a converter formula. PU, ET and LRA occur only at the root.
enum FormulaNodeType {
    FN_PU = 0,       // time-bounded probabilistic until
    FN_ET = 1,       // expected time
    FN_LRA = 2,      // long-run average
    FN_AND = 3,
    FN_OR = 4,
    FN_NOT = 5,
    FN_LABEL = 6,    // atomic label, by id
    FN_BOOLEAN = 7   // tt or ff
};

}  // namespace sevrin

#endif
