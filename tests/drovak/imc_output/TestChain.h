#ifndef TESTS_DROVAK_IMC_OUTPUT_TESTCHAIN_H
#define TESTS_DROVAK_IMC_OUTPUT_TESTCHAIN_H

#include "sevrin/internal/NiceImc.h"

#include <memory>
#include <vector>

namespace drovaktest {

// A chain made as the chain factory makes its chains: a decision-diagram
// manager of its own, an action domain for `actions` actions, state domains
// for `states` states above it, label ids 0 to labels - 1 with empty state
// sets, and internal action 0. The states that satisfy any formula are those
// given to setGoalStates, in that order.
class TestChain : public sevrin::internal::NiceImc {
public:
    explicit TestChain(unsigned states, unsigned labels = 0, unsigned actions = 4);

    void setGoalStates(const std::vector<sevrin::big_int>& goals);
    std::vector<sevrin::big_int> getStatesSatisfyingFormula(const sevrin::Formula& formula) const override;

private:
    TestChain(const boost::shared_ptr<Cudd>& manager, unsigned states, unsigned labels, unsigned actions);

    std::vector<sevrin::big_int> mGoals;
};

// A chain of 8 states (4 active), 2 labels and 4 actions with both kinds of
// transition, enumerated in this order:
//   initial state 0;
//   action transitions 0 -1-> 1, 0 -0-> 2, 1 -2-> 3;
//   Markovian transitions 1 -> 2 at 0.5, 1 -> 3 at 4e-7, 2 -> 0 at 3;
//   label 0 on the states 1 and 6 (not active), label 1 on the states 0 and 1;
//   goal states 5 (not active) and 3, in this order.
std::unique_ptr<TestChain> makeMixedChain();

}  // namespace drovaktest

#endif
