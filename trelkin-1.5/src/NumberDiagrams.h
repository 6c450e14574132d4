#ifndef TRELKIN_NUMBERDIAGRAMS_H
#define TRELKIN_NUMBERDIAGRAMS_H

// Numbers encoded on vectors of single-variable BDDs (bit i on position i)
// and the exchange of variable vectors in diagrams.

#include "trelkin-1.5/src/VarInfo.h"

#include "dd/Cudd.h"

#include <cstdint>
#include <vector>

namespace trelkin {
namespace internal {

// The cube of nr over vars; nr must fit the vector.
BDD makeNumberBDD(Cudd* manager, unsigned nr, const std::vector<BDD>& vars);

// The number on the first path of dd to the constant one, preferring the
// 1-branch at every variable; variables of vars not on the path give 0
// bits. dd is a 0/1 diagram other than zero.
std::uint64_t makeNumberFromADD(Cudd* manager, const ADD& dd, const std::vector<BDD>& vars);
std::uint64_t makeNumberFromBDD(Cudd* manager, const BDD& dd, const std::vector<BDD>& vars);

// f with from[i] and to[i] exchanged for every position i.
BDD renameVariables(Cudd* manager, const std::vector<BDD>& from, const std::vector<BDD>& to, const BDD& f);
ADD renameVariables(Cudd* manager, const std::vector<BDD>& from, const std::vector<BDD>& to, const ADD& f);

// f with first[i] replaced by second[i], second[i] by third[i] and third[i]
// by first[i] for every position i.
BDD rotateVariables(Cudd* manager, const std::vector<BDD>& first, const std::vector<BDD>& second,
                    const std::vector<BDD>& third, const BDD& f);
ADD rotateVariables(Cudd* manager, const std::vector<BDD>& first, const std::vector<BDD>& second,
                    const std::vector<BDD>& third, const ADD& f);

// One minterm over the variables of the positive cube that meets from,
// preferring 1 at every variable.
BDD selectMinterm(Cudd* manager, const BDD& from, const BDD& cube);

// Whether every variable of f is a present-state, next-state or action
// variable; reports the first other one on standard error.
bool checkBDDVariables(const BDD& f, const VarInfoTable& table);

}  // namespace internal
}  // namespace trelkin

#endif
