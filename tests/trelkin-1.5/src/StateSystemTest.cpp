// The bisimulation's system description: defaults, setters, copies, the
// cube helper and the global settings.

#include "trelkin-1.5/src/ComputeCube.h"
#include "trelkin-1.5/src/IMC.h"
#include "trelkin-1.5/src/Options.h"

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

TEST_F(StateSystemTest, NewSystemsAreEmpty) {
    const trelkin::IMC imc(mgr.get());
    EXPECT_EQ(imc.manager, mgr.get());
    EXPECT_TRUE(imc.getStates().IsZero());
    EXPECT_TRUE(imc.getInitialStates().IsZero());
    EXPECT_TRUE(imc.transitions.IsZero());
    EXPECT_TRUE(imc.tau.IsZero());
    EXPECT_EQ(imc.markovTransitions, mgr->addZero());
    EXPECT_TRUE(imc.initialPartition.empty());
    EXPECT_TRUE(imc.varS.empty() && imc.varT.empty() && imc.varX.empty() && imc.varK.empty() && imc.varA.empty());
    EXPECT_TRUE(imc.varInfo.empty());

    const trelkin::VarInfo info;
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.index + info.psIndex + info.nsIndex + info.auxIndex, 0u);
    EXPECT_EQ(info.type, 0);
    EXPECT_FALSE(info.used);
}

TEST_F(StateSystemTest, SettersStoreWhatTheyAreGiven) {
    trelkin::IMC imc(mgr.get());
    // Actions come fourth and block numbers last.
    imc.setVariables(vars(0, 2), vars(2, 2), vars(4, 2), vars(6, 1), vars(8, 2));
    EXPECT_EQ(imc.varS, vars(0, 2));
    EXPECT_EQ(imc.varT, vars(2, 2));
    EXPECT_EQ(imc.varX, vars(4, 2));
    EXPECT_EQ(imc.varA, vars(6, 1));
    EXPECT_EQ(imc.varK, vars(8, 2));

    imc.setStates(v[0] | v[1]);
    imc.setInitialStates(v[0] & v[1]);
    imc.setTransitions(v[0] & v[6] & !v[2]);
    imc.setTau(!v[6]);
    imc.setMarkovTransitions((v[1] & v[3]).Add() * mgr->constant(2.5));
    trelkin::VarInfoTable table(3);
    table[1].name = "s";
    table[1].type = trelkin::VAR_PRESENT;
    imc.setVarInfo(table);

    EXPECT_EQ(imc.getStates(), v[0] | v[1]);
    EXPECT_EQ(imc.getInitialStates(), v[0] & v[1]);
    EXPECT_EQ(imc.transitions, v[0] & v[6] & !v[2]);
    EXPECT_EQ(imc.tau, !v[6]);
    EXPECT_EQ(imc.markovTransitions, (v[1] & v[3]).Add() * mgr->constant(2.5));
    ASSERT_EQ(imc.varInfo.size(), 3u);
    EXPECT_EQ(imc.varInfo[1].name, "s");
    EXPECT_EQ(imc.varInfo[1].type, 1);

    // The state part alone takes four vectors.
    trelkin::StateSystem plain(mgr.get());
    plain.setVariables(vars(0, 1), vars(1, 1), vars(2, 1), vars(3, 1));
    EXPECT_EQ(plain.varK, vars(3, 1));
}

TEST_F(StateSystemTest, CopiesShareDiagramsAndChangeIndependently) {
    trelkin::IMC imc(mgr.get());
    imc.setVariables(vars(0, 2), vars(2, 2), vars(4, 2), vars(6, 2), vars(8, 2));
    imc.setStates(v[0]);
    imc.setTransitions(v[0] & v[2]);
    imc.setMarkovTransitions(v[1].Add());
    imc.initialPartition = {v[0], !v[0]};
    imc.varInfo.resize(10);

    trelkin::IMC copy(imc);
    EXPECT_EQ(copy.manager, imc.manager);
    EXPECT_EQ(copy.states, imc.states);
    EXPECT_EQ(copy.transitions, imc.transitions);
    EXPECT_EQ(copy.markovTransitions, imc.markovTransitions);
    EXPECT_EQ(copy.initialPartition, imc.initialPartition);
    EXPECT_EQ(copy.varS, imc.varS);
    EXPECT_EQ(copy.varA, imc.varA);
    EXPECT_EQ(copy.varInfo.size(), imc.varInfo.size());

    copy.states = v[1];
    copy.transitions = mgr->bddZero();
    copy.initialPartition.pop_back();
    copy.varInfo[0].name = "changed";
    EXPECT_EQ(imc.states, v[0]);
    EXPECT_EQ(imc.transitions, v[0] & v[2]);
    EXPECT_EQ(imc.initialPartition.size(), 2u);
    EXPECT_EQ(imc.varInfo[0].name, "");

    trelkin::IMC assigned(mgr.get());
    assigned = imc;
    EXPECT_EQ(assigned.markovTransitions, imc.markovTransitions);
    EXPECT_EQ(assigned.varK, imc.varK);
}

TEST_F(StateSystemTest, CubeIsTheConjunctionOfTheVariables) {
    EXPECT_TRUE(trelkin::internal::computeCube(mgr.get(), {}).IsOne());
    EXPECT_EQ(trelkin::internal::computeCube(mgr.get(), {v[3]}), v[3]);
    EXPECT_EQ(trelkin::internal::computeCube(mgr.get(), vars(2, 3)), v[2] & v[3] & v[4]);
}

TEST(OptionsTest, Defaults) {
    EXPECT_EQ(trelkin::options::closure_algo, 0u);
    EXPECT_TRUE(trelkin::options::optimize_cofactors);
    EXPECT_FALSE(trelkin::options::prepartitioning);
    EXPECT_FALSE(trelkin::options::change_varorder);
    EXPECT_FALSE(trelkin::options::reorder);
    EXPECT_EQ(trelkin::options::verbosity, 0);
    EXPECT_EQ(trelkin::options::bisimtype, 3);
    EXPECT_EQ(trelkin::options::epsilon, 1e-10);
    EXPECT_EQ(trelkin::options::outfile, "/dev/null");
    EXPECT_EQ(trelkin::options::infile, "");
    EXPECT_EQ(trelkin::options::divergence, 0);
    EXPECT_EQ(trelkin::options::outformat, 0);
}

}  // namespace
