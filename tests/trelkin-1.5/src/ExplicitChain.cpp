/*
 * Encodes an explicitly listed chain as decision diagrams, computes its quotient a second time by
 * plain loops over the encodings, and checks the symbolic quotient against that one. A
 * SymbolicChain owns the manager and holds the system that runBisimulation refines and minimizes;
 * its query methods read single encodings back out of the resulting diagrams. The reference works
 * on the ExplicitChain alone, but both sides take their first blocks from initialBlocks, so they
 * refine the same split. Block numbers may differ between the two, so expectSameAsReference first
 * pairs them up and then compares states, rates and moves through that pairing.
 */
#include "ExplicitChain.h"

#include <algorithm>
#include <cassert>

namespace trelkintest {

// Splits the set of all encodings, including those at or above numStates, by one label after the
// other. With encodings 0 to 3 and the labels {1, 2} and {2}, the blocks go from {0, 1, 2, 3} to
// {1, 2}, {0, 3} and then to {2}, {1}, {0, 3}.
std::vector<std::vector<unsigned>> initialBlocks(const ExplicitChain& chain) {
    std::vector<std::vector<unsigned>> blocks(1);
    for (unsigned e = 0; e < chain.encodings(); ++e) blocks[0].push_back(e);
    for (const std::vector<unsigned>& label : chain.labels) {
        std::vector<std::vector<unsigned>> next;
        for (const std::vector<unsigned>& block : blocks) {
            std::vector<unsigned> inside, outside;
            for (unsigned e : block) {
                (std::count(label.begin(), label.end(), e) != 0 ? inside : outside).push_back(e);
            }
            // Empty halves are dropped because the reference compares the number of blocks with
            // the number of distinct signatures, and an empty block has no signature.
            if (!inside.empty()) next.push_back(inside);
            if (!outside.empty()) next.push_back(outside);
        }
        blocks = next;
    }
    return blocks;
}

SymbolicChain::SymbolicChain(const ExplicitChain& chain)
    : mgr(std::make_unique<Cudd>(0, 0, 256, 1u << 12, 0)), imc(mgr.get()), bits(chain.bits) {
    std::vector<BDD> S(bits), T(bits), X(bits), A(chain.actionBits), K(bits);
    // Each bddVar call adds a variable below the earlier ones, so counting down puts the highest
    // bit on top with its S, T and X side by side. For two bits, S[1], T[1], X[1] get the indices
    // 0 to 2 and S[0], T[0], X[0] the indices 3 to 5.
    for (unsigned i = bits; i-- > 0;) {
        S[i] = mgr->bddVar();
        T[i] = mgr->bddVar();
        X[i] = mgr->bddVar();
    }
    for (unsigned i = chain.actionBits; i-- > 0;) A[i] = mgr->bddVar();
    // As many number bits as state bits suffice, since there are at most as many nonempty blocks
    // as encodings. They lie below all other variables.
    for (unsigned i = bits; i-- > 0;) K[i] = mgr->bddVar();
    imc.setVariables(S, T, X, A, K);

    // Indexed by variable index, so it can be sized only once all variables exist.
    trelkin::VarInfoTable table(std::size_t(mgr->ReadSize()));
    for (unsigned i = 0; i < bits; ++i) {
        const unsigned s = S[i].NodeReadIndex(), t = T[i].NodeReadIndex(), x = X[i].NodeReadIndex();
        const std::pair<unsigned, trelkin::VarType> members[] = {
            {s, trelkin::VAR_PRESENT}, {t, trelkin::VAR_NEXT}, {x, trelkin::VAR_AUX}};
        // The three variables of a bit all carry the same triple of indices, so that each leads to
        // the other two.
        for (const auto& m : members) {
            trelkin::VarInfo& info = table[m.first];
            info.index = m.first;
            info.type = m.second;
            info.psIndex = s;
            info.nsIndex = t;
            info.auxIndex = x;
        }
        table[K[i].NodeReadIndex()].index = K[i].NodeReadIndex();
        table[K[i].NodeReadIndex()].type = trelkin::VAR_BLOCKNUM;
    }
    for (const BDD& a : A) {
        table[a.NodeReadIndex()].index = a.NodeReadIndex();
        table[a.NodeReadIndex()].type = trelkin::VAR_ACTION;
    }
    imc.setVarInfo(table);

    std::vector<unsigned> states;
    for (unsigned e = 0; e < chain.numStates; ++e) states.push_back(e);
    imc.setStates(set(states));
    imc.setInitialStates(set(chain.initial));
    imc.setTau(onA(chain.tau));
    BDD transitions = mgr->bddZero();
    for (const Move& m : chain.moves) transitions |= onS(m.source) & onA(m.action) & onT(m.target);
    imc.setTransitions(transitions);
    ADD rates = mgr->addZero();
    for (const auto& r : chain.rates) {
        // Each rate is a cube of source and target scaled by its value; sums of such cubes hold
        // the rate at its pair and zero elsewhere.
        rates += (onS(r.first.first) & onT(r.first.second)).Add() * mgr->constant(r.second);
    }
    imc.setMarkovTransitions(rates);
    if (!chain.noInitialPartition) {
        for (const std::vector<unsigned>& block : initialBlocks(chain)) imc.initialPartition.push_back(set(block));
    }
}

// Bit i of the number decides the sign of vars[i], so 5 over three variables is vars[0] & !vars[1]
// & vars[2]. Without variables, as in a chain of one state and no bits, the cube is the constant
// one.
BDD SymbolicChain::cube(unsigned number, const std::vector<BDD>& vars) const {
    BDD result = mgr->bddOne();
    for (std::size_t i = 0; i < vars.size(); ++i) result &= ((number >> i) & 1) ? vars[i] : !vars[i];
    return result;
}

BDD SymbolicChain::set(const std::vector<unsigned>& encodings) const {
    BDD result = mgr->bddZero();
    for (unsigned e : encodings) result |= onS(e);
    return result;
}

// Gives -1 for an encoding in no block. The numbers are tried upwards, up to the largest one that
// the state bits can write.
int SymbolicChain::blockOf(const BDD& partition, unsigned encoding) const {
    const BDD numbers = partition & onS(encoding);
    if (numbers.IsZero()) return -1;
    for (unsigned k = 0; k < (1u << bits); ++k) {
        if (!(numbers & onK(k)).IsZero()) return int(k);
    }
    return -2;  // a number beyond the encodings
}

// Fixing all S and T bits leaves a constant as long as the diagram depends on no other variables.
// This holds for the quotient too, whose block numbers stand on S and T, so source and target may
// also be block numbers.
double SymbolicChain::rate(const ADD& rates, unsigned source, unsigned target) const {
    const ADD value = rates.Cofactor((onS(source) & onT(target)).Add());
    assert(Cudd_IsConstant(value.getNode()));
    return Cudd_V(value.getNode());
}

bool SymbolicChain::hasMove(const BDD& transitions, unsigned source, unsigned action, unsigned target) const {
    return !(transitions & onS(source) & onA(action) & onT(target)).IsZero();
}

bool SymbolicChain::contains(const BDD& set, unsigned encoding) const { return !(set & onS(encoding)).IsZero(); }

namespace {

typedef std::vector<std::vector<bool>> Relation;

// Reflexive on every encoding, and transitive.
Relation internalClosure(const ExplicitChain& chain) {
    const unsigned n = chain.encodings();
    Relation closure(n, std::vector<bool>(n, false));
    // Zero internal steps count as a path, which lets the weak steps below begin or end without an
    // internal move.
    for (unsigned e = 0; e < n; ++e) closure[e][e] = true;
    for (const Move& m : chain.moves) {
        if (m.action == chain.tau) closure[m.source][m.target] = true;
    }
    // The intermediate encoding k must be the outermost loop: after its round, all paths whose
    // inner encodings are at most k are known. With internal moves 0 to 2 and 2 to 1, the round k
    // = 2 adds the pair 0, 1.
    for (unsigned k = 0; k < n; ++k) {
        for (unsigned i = 0; i < n; ++i) {
            if (!closure[i][k]) continue;
            for (unsigned j = 0; j < n; ++j) {
                if (closure[k][j]) closure[i][j] = true;
            }
        }
    }
    return closure;
}

}  // namespace

// Refines blocks by signatures until a pass splits nothing, then derives the quotient from the
// final blocks. Encodings outside every block keep the number -1 throughout.
ReferenceQuotient referenceBisimulation(const ExplicitChain& chain) {
    const unsigned n = chain.encodings();
    const Relation closure = internalClosure(chain);
    std::vector<bool> hasInternal(n, false);
    for (const Move& m : chain.moves) {
        if (m.action == chain.tau) hasInternal[m.source] = true;
    }
    // Maximal progress.
    std::vector<std::map<unsigned, double>> rates(n);
    for (const auto& r : chain.rates) {
        // An encoding with an internal move, even one to itself, loses all its rates, since the
        // internal move is taken before time passes.
        if (!hasInternal[r.first.first]) rates[r.first.first][r.first.second] += r.second;
    }
    // Weak steps: internal steps, a step, internal steps; and every
    // encoding's internal step to itself.
    std::vector<std::set<std::pair<unsigned, unsigned>>> weak(n);
    // For the moves 0 -tau-> 1 and 1 -a-> 2, weak[0] becomes (tau, 0), (tau, 1) and (a, 2).
    for (unsigned s = 0; s < n; ++s) {
        weak[s].emplace(chain.tau, s);
        for (const Move& m : chain.moves) {
            if (!closure[s][m.source]) continue;
            for (unsigned t = 0; t < n; ++t) {
                if (closure[m.target][t]) weak[s].emplace(m.action, t);
            }
        }
    }

    ReferenceQuotient result;
    result.blockOf.assign(n, -1);
    std::vector<std::vector<unsigned>> blocks = chain.noInitialPartition ? std::vector<std::vector<unsigned>>()
                                                                         : initialBlocks(chain);
    // Empty when the chain asks for no initial partition. Then the states form one block, the
    // other encodings stay without a block, and no split by divergence is made.
    if (blocks.empty()) {
        std::vector<unsigned> states;
        for (unsigned e = 0; e < chain.numStates; ++e) states.push_back(e);
        if (!states.empty()) blocks.push_back(states);
    } else {
        // Stable divergence.
        std::vector<bool> reachesStable(n, false);
        for (unsigned s = 0; s < n; ++s) {
            for (unsigned t = 0; t < n; ++t) {
                // The bound on t keeps encodings that are no states from counting as stable. They
                // have no internal moves, so without it they would share blocks with stable states
                // instead of falling into the outside half.
                if (closure[s][t] && t < chain.numStates && !hasInternal[t]) reachesStable[s] = true;
            }
        }
        std::vector<std::vector<unsigned>> split;
        for (const std::vector<unsigned>& block : blocks) {
            std::vector<unsigned> inside, outside;
            for (unsigned e : block) (reachesStable[e] ? inside : outside).push_back(e);
            if (!inside.empty()) split.push_back(inside);
            if (!outside.empty()) split.push_back(outside);
        }
        blocks = split;
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        for (unsigned e : blocks[b]) result.blockOf[e] = int(b);
    }
    int count = int(blocks.size());

    // Current block, weak steps into blocks, and highest rates into blocks. With the current block
    // in it, two encodings that were apart can never get the same signature, so a pass only
    // splits.
    typedef std::tuple<int, std::set<std::pair<unsigned, int>>, std::map<int, double>> Signature;
    for (;;) {
        const std::vector<int>& blockOf = result.blockOf;
        // Cumulative rates of every encoding into every block.
        std::vector<std::map<int, double>> cumulative(n);
        for (unsigned s = 0; s < n; ++s) {
            for (const auto& r : rates[s]) {
                if (blockOf[r.first] >= 0) cumulative[s][blockOf[r.first]] += r.second;
            }
        }
        std::map<Signature, int> ids;
        // Filled apart from blockOf, so that all signatures of a pass are taken against the same
        // partition.
        std::vector<int> next(n, -1);
        for (unsigned s = 0; s < n; ++s) {
            if (blockOf[s] < 0) continue;
            std::set<std::pair<unsigned, int>> interactive;
            for (const auto& step : weak[s]) {
                if (blockOf[step.second] >= 0) interactive.emplace(step.first, blockOf[step.second]);
            }
            // Takes, for each target block, the maximum over the stable encodings reached
            // internally within the own block. If one has the rates {0: 2.0, 1: 0.5} and another
            // {1: 3.0}, the result is {0: 2.0, 1: 3.0}.
            std::map<int, double> stochastic;
            for (unsigned t = 0; t < n; ++t) {
                if (!closure[s][t] || blockOf[t] != blockOf[s] || hasInternal[t]) continue;
                for (const auto& c : cumulative[t]) stochastic[c.first] = std::max(stochastic[c.first], c.second);
            }
            const Signature signature(blockOf[s], interactive, stochastic);
            // A new signature gets the count of those before it, and a known one keeps its number:
            // the signatures A, B, A give 0, 1, 0.
            next[s] = ids.emplace(signature, int(ids.size())).first->second;
        }
        const int newCount = int(ids.size());
        result.blockOf = next;
        // As blocks are only ever split, an equal count means an unchanged partition.
        if (newCount == count) break;
        count = newCount;
    }
    result.blocks = count;

    for (unsigned s = 0; s < n; ++s) {
        const int from = result.blockOf[s];
        if (from < 0) continue;
        std::map<int, double> sums;
        for (const auto& r : rates[s]) {
            if (result.blockOf[r.first] >= 0) sums[result.blockOf[r.first]] += r.second;
        }
        for (const auto& sum : sums) {
            // The entry starts at 0.0 and ends as the largest sum of any member. Unstable members
            // lost their rates above and so do not lower or raise it.
            double& rate = result.rates[std::make_pair(from, sum.first)];
            rate = std::max(rate, sum.second);
        }
    }
    // The quotient takes the plain moves, not the weak ones. An internal move within a block stays
    // as a loop on that block.
    for (const Move& m : chain.moves) {
        if (result.blockOf[m.source] >= 0 && result.blockOf[m.target] >= 0) {
            result.moves.emplace(result.blockOf[m.source], m.action, result.blockOf[m.target]);
        }
    }
    for (unsigned i : chain.initial) {
        if (result.blockOf[i] >= 0) result.initialBlocks.insert(result.blockOf[i]);
    }
    return result;
}

}  // namespace trelkintest

#include "trelkin-1.5/src/StableDivergence.h"

#include <gtest/gtest.h>

namespace trelkintest {

SymbolicResult runBisimulation(const SymbolicChain& chain, const Settings& settings) {
    trelkin::WeakStochasticBisimulation bisim(chain.imc);
    return runBisimulation(bisim, chain, settings);
}

// Works on an object of the caller's, so that a derived class can run with its own overrides and
// be asked for its results afterwards.
SymbolicResult runBisimulation(trelkin::WeakStochasticBisimulation& bisim, const SymbolicChain& chain,
                               const Settings& settings) {
    bisim.setVerbosity(0);
    bisim.setClosureAlgorithm(trelkin::ClosureAlgorithm(settings.closure));
    if (settings.optimizeCofactors) {
        bisim.enableCofactorOptimization();
    } else {
        bisim.disableCofactorOptimization();
    }
    if (settings.prepartitioning) {
        bisim.enablePrepartitioning();
    } else {
        bisim.disablePrepartitioning();
    }
    if (settings.refineTogether) {
        bisim.enableRefiningTogether();
    } else {
        bisim.disableRefiningTogether();
    }
    if (settings.varorderChange) {
        bisim.enableVarorderChange();
    } else {
        bisim.disableVarorderChange();
    }
    if (settings.dynReorder) {
        bisim.enableDynReorder();
        // Such a low threshold lets reordering start even on the small diagrams of these chains.
        chain.manager().SetNextReordering(1);
    } else {
        bisim.disableDynReorder();
    }
    bisim.computeBisimulation();
    bisim.disableDynReorder();
    const BDD partition = bisim.getPartition();
    bisim.minimize();
    // Minimizing replaces the system by its quotient, so getSystem has to come after it.
    return SymbolicResult{partition, bisim.getSystem()};
}

// The result must come from this chain, as its diagrams are combined with cubes of the chain's
// manager. A failed ASSERT leaves the function, so the comparisons below it run only with a
// complete pairing.
void expectSameAsReference(const SymbolicChain& chain, const SymbolicResult& result,
                           const ReferenceQuotient& reference) {
    const unsigned n = unsigned(reference.blockOf.size());
    // Symbolic number -> reference block, and back.
    std::map<int, int> toReference, fromReference;
    for (unsigned e = 0; e < n; ++e) {
        const int number = chain.blockOf(result.partition, e);
        const int block = reference.blockOf[e];
        ASSERT_EQ(number < 0, block < 0) << "encoding " << e << " number " << number;
        if (block < 0) continue;
        // This catches a symbolic block that spans two reference blocks; the next line catches the
        // reverse. Numbers 2, 2, 0 against blocks 0, 0, 1 pass, while 0, 0, 1 against 0, 1, 1 fail
        // at encoding 1.
        ASSERT_EQ(toReference.emplace(number, block).first->second, block) << "encoding " << e;
        ASSERT_EQ(fromReference.emplace(block, number).first->second, number) << "encoding " << e;
    }
    EXPECT_EQ(int(toReference.size()), reference.blocks);

    const trelkin::IMC& q = result.quotient;
    const unsigned actions = 1u << q.varA.size();
    // Runs over all numbers, not only the paired ones, so that an unused number is checked to be
    // no state and to have no rates or moves.
    for (unsigned k = 0; k < n; ++k) {
        const auto from = toReference.find(int(k));
        const bool used = from != toReference.end();
        EXPECT_EQ(chain.contains(q.states, k), used) << "quotient state " << k;
        EXPECT_EQ(chain.contains(q.initialStates, k), used && reference.initialBlocks.count(from->second) != 0)
            << "quotient initial state " << k;
        for (unsigned m = 0; m < n; ++m) {
            const auto to = toReference.find(int(m));
            double expected = 0.0;
            if (used && to != toReference.end()) {
                const auto r = reference.rates.find(std::make_pair(from->second, to->second));
                if (r != reference.rates.end()) expected = r->second;
            }
            // Compared without tolerance, which relies on rates whose sums come out the same in
            // any order.
            EXPECT_EQ(chain.rate(q.markovTransitions, k, m), expected) << "rate " << k << " -> " << m;
            for (unsigned a = 0; a < actions; ++a) {
                const bool move = used && to != toReference.end() &&
                                  reference.moves.count(std::make_tuple(from->second, a, to->second)) != 0;
                EXPECT_EQ(chain.hasMove(q.transitions, k, a, m), move) << k << " -" << a << "-> " << m;
            }
        }
    }
}

}  // namespace trelkintest
