// The bisimulation's system description: the diagrams it holds and the
// cube helper.

#include "trelkin-1.5/src/ComputeCube.h"
#include "trelkin-1.5/src/IMC.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class StateSystemTest : public testing::Test {
protected:
    StateSystemTest() : mgr(std::make_unique<Cudd>(0, 0, 256, 262144, 0)) {
        for (int i = 0; i < 10; ++i) v.push_back(mgr->bddVar(i));
    }

    std::vector<BDD> vars(int first, int count) const {
        return std::vector<BDD>(v.begin() + first, v.begin() + first + count);
    }

    std::unique_ptr<Cudd> mgr;
    std::vector<BDD> v;
};

// The diagrams a system is given stay alive with it alone, through
// collections and reordering; the variable vectors take their roles in the
// order of setVariables (actions fourth, block numbers last).
TEST_F(StateSystemTest, SystemsKeepTheirDiagramsThroughCollectionsAndReordering) {
    trelkin::IMC imc(mgr.get());
    EXPECT_TRUE(imc.getStates().IsZero());
    EXPECT_TRUE(imc.transitions.IsZero());
    EXPECT_EQ(imc.markovTransitions, mgr->addZero());

    // States over (v0, v1), next states (v2, v3), auxiliary (v4, v5),
    // action v6, block numbers (v8, v9).
    imc.setVariables(vars(0, 2), vars(2, 2), vars(4, 2), vars(6, 1), vars(8, 2));
    imc.setStates(v[0] | v[1]);
    imc.setInitialStates(v[0] & v[1]);
    // Action 1 clears bit 0 of the state, action 0 sets bit 1.
    const BDD clearBit0 = v[6] & v[0] & v[1].Xnor(v[3]) & !v[2];
    const BDD setBit1 = v[3] & v[0].Xnor(v[2]) & !v[6];
    imc.setTransitions(clearBit0 | setBit1);
    imc.setMarkovTransitions((v[1] & v[3]).Add() * mgr->constant(2.5));
    mgr->GarbageCollect();
    std::vector<int> reversed;
    for (int i = mgr->ReadSize() - 1; i >= 0; --i) reversed.push_back(i);
    mgr->ShuffleHeap(reversed.data());

    EXPECT_EQ(imc.getStates().CountMinterm(2), 3.0);
    EXPECT_EQ(imc.getInitialStates(), v[0] & v[1]);
    // Without its actions, the relation holds two moves out of each state
    // with bit 0 set and one, to a state with bit 1 set, out of the others.
    const BDD moves = imc.transitions.ExistAbstract(trelkin::internal::computeCube(mgr.get(), imc.varA));
    EXPECT_EQ(moves.CountMinterm(4), 6.0);
    EXPECT_TRUE((moves & !v[0] & !v[3]).IsZero());
    // The rate of a move is 2.5 wherever bit 1 is set in both states.
    const ADD rates = imc.markovTransitions.ExistAbstract(trelkin::internal::computeCube(mgr.get(), imc.varT).Add());
    EXPECT_EQ(rates, (v[1].Add() * mgr->constant(5.0)));
    EXPECT_EQ(trelkin::internal::computeCube(mgr.get(), imc.varK), v[8] & v[9]);
    EXPECT_EQ(trelkin::internal::computeCube(mgr.get(), imc.varX), v[4] & v[5]);

    // Copies keep the diagrams when the original goes.
    auto original = std::make_unique<trelkin::IMC>(imc);
    trelkin::IMC copy(*original);
    original.reset();
    copy.setStates(!v[0]);
    mgr->GarbageCollect();
    EXPECT_EQ(imc.getStates(), v[0] | v[1]);
    EXPECT_EQ(copy.getStates(), !v[0]);
    EXPECT_EQ(copy.transitions, imc.transitions);
    EXPECT_EQ(copy.markovTransitions.CountMinterm(4), 4.0);
}

TEST_F(StateSystemTest, CubeIsTheConjunctionOfTheVariables) {
    EXPECT_TRUE(trelkin::internal::computeCube(mgr.get(), {}).IsOne());
    EXPECT_EQ(trelkin::internal::computeCube(mgr.get(), {v[3]}), v[3]);
    EXPECT_EQ(trelkin::internal::computeCube(mgr.get(), vars(2, 3)), v[2] & v[3] & v[4]);
}

}  // namespace
