// The framework of the bisimulation: the closure of internal steps with
// each algorithm, composition of relations, the closure computed once, the
// variable group tree, and the reordering hooks.

#include "trelkin-1.5/src/Options.h"
#include "trelkin-1.5/src/StableDivergence.h"

#include "ExplicitChain.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using trelkintest::ExplicitChain;
using trelkintest::SymbolicChain;

// Each pair is a source encoding followed by a target encoding, both below 2^bits of the chain
// they are used with.
typedef std::vector<std::pair<unsigned, unsigned>> Pairs;

// Two state bits, no transitions.
ExplicitChain fourStates() {
    ExplicitChain chain;
    // Two bits give 1u << 2 = 4 encodings, so with four states each encoding is also a state.
    chain.bits = 2;
    chain.numStates = 4;
    return chain;
}

// The union starts from the zero BDD, so an empty list gives the empty relation. Each pair adds
// one cube over S and T, leaving X, action and block-number variables unconstrained. Equal
// functions share one node within a manager, so EXPECT_EQ compares relations exactly, provided
// both were built on the same chain.
BDD relation(const SymbolicChain& chain, const Pairs& pairs) {
    BDD r = chain.manager().bddZero();
    for (const auto& p : pairs) r |= chain.onS(p.first) & chain.onT(p.second);
    return r;
}

struct ClosureCase {
    const char* name;
    Pairs relation;
    Pairs closure;  // besides the identity
};

TEST(GenericBisimulationTest, AllClosureAlgorithmsGiveTheReflexiveTransitiveClosure) {
    // The empty relation must still close to the full identity, because reflexivity covers all
    // four encodings and not just those that occur in a pair. In the long cycle 3, 2, 1, 0, 3 each
    // state reaches the three others, which gives the 12 pairs listed; 3 to 0, for instance, takes
    // three steps.
    const ClosureCase cases[] = {
        {"chain", {{0, 1}, {1, 2}}, {{0, 1}, {1, 2}, {0, 2}}},
        {"cycle", {{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
        {"empty", {}, {}},
        {"long cycle", {{3, 2}, {2, 1}, {1, 0}, {0, 3}},
         {{3, 2}, {3, 1}, {3, 0}, {2, 1}, {2, 0}, {2, 3}, {1, 0}, {1, 3}, {1, 2}, {0, 3}, {0, 2}, {0, 1}}},
    };
    const SymbolicChain chain(fourStates());
    trelkin::WeakStochasticBisimulation bisim(chain.imc);
    const BDD identity = relation(chain, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    for (const ClosureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BDD R = relation(chain, c.relation);
        const BDD expected = identity | relation(chain, c.closure);
        EXPECT_EQ(bisim.computeClosure_linear(R), expected);
        EXPECT_EQ(bisim.computeClosure_quadratic(R), expected);
        EXPECT_EQ(bisim.computeClosure_recursive(R), expected);
        // The setting may change how the closure is computed but not its value, so one expected
        // relation serves 7 as well as 0, 1 and 2.
        for (unsigned algorithm : {0u, 1u, 2u, 7u}) {
            bisim.setClosureAlgorithm(trelkin::ClosureAlgorithm(algorithm));
            EXPECT_EQ(bisim.computeClosure(R), expected);
        }
    }
}

TEST(GenericBisimulationTest, CompositionAndRenaming) {
    const SymbolicChain chain(fourStates());
    const trelkin::WeakStochasticBisimulation bisim(chain.imc);
    // The target of the first relation must equal the source of the second: 0 to 1 and 1 to 2 meet
    // in 1 and give 0 to 2. On the next line the middle states are 1 and 2, nothing meets, and the
    // result is empty.
    EXPECT_EQ(bisim.andExists(relation(chain, {{0, 1}}), relation(chain, {{1, 2}})), relation(chain, {{0, 2}}));
    EXPECT_TRUE(bisim.andExists(relation(chain, {{0, 1}}), relation(chain, {{2, 3}})).IsZero());
    EXPECT_EQ(bisim.renameST(chain.onS(2) | chain.onS(1)), chain.onT(2) | chain.onT(1));
    // SymbolicChain has no helper for cubes over X, so the two renamings are checked against each
    // other: the number 3 must land on the same X cube from T as from S.
    EXPECT_EQ(bisim.renameTX(chain.onT(3)), bisim.renameSX(chain.onS(3)));
}

TEST(GenericBisimulationTest, TheClosureOfInternalStepsIsComputedOnce) {
    ExplicitChain explicitChain = fourStates();
    explicitChain.tau = 1;
    // The fields are source, action and target. The steps 0 to 1 and 1 to 2 carry the internal
    // action 1, while 2 to 3 carries action 0 and so is not an internal step.
    explicitChain.moves = {{0, 1, 1}, {1, 1, 2}, {2, 0, 3}};
    const SymbolicChain chain(explicitChain);
    trelkin::WeakStochasticBisimulation bisim(chain.imc);
    // Made by the constructor, with the internal action 1 only.
    const BDD identity = relation(chain, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    const BDD expected = identity | relation(chain, {{0, 1}, {1, 2}, {0, 2}});
    bisim.setClosureAlgorithm(trelkin::CLOSURE_QUADRATIC);
    bisim.computeTauClosure();
    EXPECT_EQ(bisim.computeClosure(relation(chain, {{0, 1}, {1, 2}})), expected);
    // Both diagrams live on the chain's manager, so equality here means that computing closures
    // left the transition relation as it was.
    trelkin::IMC system = bisim.getSystem();
    EXPECT_EQ(system.transitions, chain.imc.transitions);
    EXPECT_EQ(bisim.getType(), "Stochastic Weak Bisimulation");
}

TEST(GenericBisimulationTest, GroupTreeKeepsTriplesTogetherAboveTheOtherVariables) {
    ExplicitChain explicitChain = fourStates();
    explicitChain.actionBits = 2;
    const SymbolicChain chain(explicitChain);
    // The object is not used by name again, but it has to be constructed before the tree is read
    // from the manager.
    const trelkin::WeakStochasticBisimulation bisim(chain.imc);
    const MtrNode* root = chain.manager().ReadTree();
    ASSERT_NE(root, nullptr);
    // In CUDD a fixed group keeps the order of its children during reordering, so the state
    // variables stay above the actions and block numbers.
    EXPECT_EQ(root->flags, MTR_FIXED);
    ASSERT_EQ(root->children.size(), 2u);
    const MtrNode* states = root->children[0].get();
    EXPECT_EQ(states->low, 0u);
    EXPECT_EQ(states->size, 6u);
    ASSERT_EQ(states->children.size(), 2u);
    // Each child spans one S, T, X triple: variables 0 to 2 for the most significant state bit and
    // 3 to 5 for the other.
    EXPECT_EQ(states->children[0]->low, 0u);
    EXPECT_EQ(states->children[0]->size, 3u);
    EXPECT_EQ(states->children[1]->low, 3u);
    EXPECT_EQ(states->children[1]->size, 3u);
    // Actions and block numbers; the marker came after the tree.
    EXPECT_EQ(root->children[1]->low, 6u);
    EXPECT_EQ(root->children[1]->size, 4u);
    // Six state variables plus the four of the second group make 10; the marker is the eleventh
    // and lies outside both groups.
    EXPECT_EQ(chain.manager().ReadSize(), 11);
}

// Sifting with the group tree keeps each triple on consecutive levels and
// the hooks report only when the verbosity setting asks for it.
TEST(GenericBisimulationTest, ReorderingKeepsTriplesAndReportsOnlyWhenVerbose) {
    ExplicitChain explicitChain = fourStates();
    explicitChain.moves = {{0, 0, 3}, {3, 0, 1}, {1, 0, 2}};
    explicitChain.rates = {{{0, 1}, 2.0}, {{2, 3}, 0.5}};
    const SymbolicChain chain(explicitChain);
    const Cudd& mgr = chain.manager();
    const trelkin::WeakStochasticBisimulation bisim(chain.imc);
    for (const int verbosity : {0, 1}) {
        // The verbosity is a global, so it is raised only around the reordering and set back to 0
        // before the checks, which keeps later tests quiet.
        trelkin::options::verbosity = verbosity;
        testing::internal::CaptureStdout();
        mgr.ReduceHeap(CUDD_REORDER_GROUP_SIFT);
        const std::string out = testing::internal::GetCapturedStdout();
        trelkin::options::verbosity = 0;
        if (verbosity == 0) {
            EXPECT_EQ(out, "");
        } else {
            // With start position 0, rfind can match only at the beginning, so this is a prefix
            // test. The time and the node counts vary between runs, so the rest is checked by
            // fixed fragments.
            EXPECT_EQ(out.rfind("[INFO] Reordering using group sifting ... finished (", 0), 0u) << out;
            EXPECT_NE(out.find(" s, "), std::string::npos);
            EXPECT_NE(out.find(" --> "), std::string::npos);
            EXPECT_EQ(out.substr(out.size() - 2), ")\n");
        }
        for (std::size_t i = 0; i < chain.imc.varS.size(); ++i) {
            // ReadPerm turns a variable index into its current level. Three distinct levels whose
            // extremes differ by 2 are consecutive in whatever order, such as 3, 5, 4. A greatest
            // level below 6 = 3 * 2 keeps the triples above all other variables.
            const int s = mgr.ReadPerm(int(chain.imc.varS[i].NodeReadIndex()));
            const int t = mgr.ReadPerm(int(chain.imc.varT[i].NodeReadIndex()));
            const int x = mgr.ReadPerm(int(chain.imc.varX[i].NodeReadIndex()));
            EXPECT_EQ(std::max({s, t, x}) - std::min({s, t, x}), 2);
            EXPECT_LT(std::max({s, t, x}), 6);
        }
    }
    EXPECT_EQ(trelkin::internal::nodes_before, 0u);
}

// The bisimulation's preconditions are assertions: refused only where
// assertions are compiled in.
#ifndef NDEBUG
TEST(GenericBisimulationTest, VectorsOfDifferentLengthAreRefused) {
    SymbolicChain chain(fourStates());
    chain.imc.varK.pop_back();
    // The death test runs the statement in a child process, so the abort does not end the test
    // program. The text is a regular expression matched against standard error, hence the escaped
    // parentheses.
    EXPECT_DEATH(trelkin::WeakStochasticBisimulation bisim(chain.imc), "varK.size\\(\\)");
}
#endif

}  // namespace

namespace {

// Random relations over three state bits, closed by each algorithm and by
// the plain transitive closure of their pairs.
TEST(GenericBisimulationTest, ClosuresOfRandomRelations) {
    ExplicitChain eight;
    eight.bits = 3;
    eight.numStates = 8;
    const SymbolicChain chain(eight);
    const trelkin::WeakStochasticBisimulation bisim(chain.imc);
    // The standard fixes the output of mt19937 for a given seed, and the values are used without a
    // distribution, so the same 40 relations arise on every platform.
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        bool reach[8][8] = {};
        Pairs pairs;
        for (unsigned i = 0; i < 8; ++i) {
            // With the diagonal set here, the closure pairs already contain the identity and
            // nothing has to be added to the expected relation.
            reach[i][i] = true;
            for (unsigned j = 0; j < 8; ++j) {
                if (rng() % 6 == 0) {
                    pairs.emplace_back(i, j);
                    reach[i][j] = true;
                }
            }
        }
        // The intermediate state k must be the outermost loop: after its round, reach covers all
        // paths whose inner states are at most k. For the steps 0 to 2, 2 to 1 and 1 to 3, round 1
        // finds 2 to 3 and round 2 then finds 0 to 3; with k innermost, 0 to 3 would be tried
        // before 2 to 3 is known.
        for (unsigned k = 0; k < 8; ++k) {
            for (unsigned i = 0; i < 8; ++i) {
                for (unsigned j = 0; j < 8; ++j) reach[i][j] = reach[i][j] || (reach[i][k] && reach[k][j]);
            }
        }
        Pairs closure;
        for (unsigned i = 0; i < 8; ++i) {
            for (unsigned j = 0; j < 8; ++j) {
                if (reach[i][j]) closure.emplace_back(i, j);
            }
        }
        const BDD R = relation(chain, pairs);
        const BDD expected = relation(chain, closure);
        EXPECT_EQ(bisim.computeClosure_linear(R), expected) << round;
        EXPECT_EQ(bisim.computeClosure_quadratic(R), expected) << round;
        EXPECT_EQ(bisim.computeClosure_recursive(R), expected) << round;
    }
}

}  // namespace
