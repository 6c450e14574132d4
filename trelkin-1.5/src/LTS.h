#ifndef TRELKIN_LTS_H
#define TRELKIN_LTS_H

// A labelled transition system: a state system with an interactive
// transition relation over (varS, varA, varT) and the internal action.

#include "trelkin-1.5/src/StateSystem.h"

namespace trelkin {

class LTS : public StateSystem {
public:
    explicit LTS(Cudd* manager);

    void setTransitions(const BDD& transitions);
    void setTau(const BDD& tau);
    // Note the order: actions fourth, block numbers last.
    void setVariables(const std::vector<BDD>& varS, const std::vector<BDD>& varT, const std::vector<BDD>& varX,
                      const std::vector<BDD>& varA, const std::vector<BDD>& varK);

    BDD transitions;  // triples (s, a, t) for every transition s -a-> t
    BDD tau;          // over varA: the internal action
    std::vector<BDD> varA;
};

}  // namespace trelkin

#endif
