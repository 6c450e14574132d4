/*
 * Builds small chains in memory for tests, with goal states fixed by the caller instead of
 * computed from a formula.
 */
#include "TestChain.h"

namespace drovaktest {

TestChain::TestChain(unsigned states, unsigned labels, unsigned actions)
    : TestChain(boost::shared_ptr<Cudd>(new Cudd(0, 0, 256, 262144, 0)), states, labels, actions) {}

TestChain::TestChain(const boost::shared_ptr<Cudd>& manager, unsigned states, unsigned labels, unsigned actions)
    : NiceImc(manager, sevrin::internal::BddDomainManager(manager.get()).createBddDomain(actions, -1), states, labels,
              0) {}

void TestChain::setGoalStates(const std::vector<sevrin::big_int>& goals) { mGoals = goals; }

// The formula is ignored: every query gets the list last set, in the order given.
std::vector<sevrin::big_int> TestChain::getStatesSatisfyingFormula(const sevrin::Formula&) const { return mGoals; }

// The rate 4e-7 needs more than six decimals, state 6 has a label but no transition, and the goals
// are deliberately unsorted input for callers.
std::unique_ptr<TestChain> makeMixedChain() {
    auto chain = std::make_unique<TestChain>(8, 2);
    chain->addInitialState(0);
    chain->addActionTransition(0, 1, 1);
    chain->addActionTransition(0, 2, 0);
    chain->addActionTransition(1, 3, 2);
    chain->addMarkovianTransition(1, 2, 0.5);
    chain->addMarkovianTransition(1, 3, 4e-7);
    chain->addMarkovianTransition(2, 0, 3.0);
    chain->attachLabelToState(0, 1);
    chain->attachLabelToState(0, 6);
    chain->attachLabelToState(1, 0);
    chain->attachLabelToState(1, 1);
    chain->setGoalStates({5, 3});
    return chain;
}

}  // namespace drovaktest
