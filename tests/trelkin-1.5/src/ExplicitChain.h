#ifndef TESTS_TRELKIN_EXPLICITCHAIN_H
#define TESTS_TRELKIN_EXPLICITCHAIN_H

// Chains written out state by state for the bisimulation tests, their
// symbolic form as the bisimulation reads it, and a plain reference of the
// same relation on enumerated encodings.
//
// Symbolic layout: for every state bit i, from the most significant bit
// down, S_i, T_i, X_i on consecutive levels; then the action bits; then
// the block-number bits K_i at the bottom.

#include "trelkin-1.5/src/IMC.h"
#include "trelkin-1.5/src/StableDivergence.h"

#include "dd/Cudd.h"

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace trelkintest {

struct Move {
    unsigned source;
    unsigned action;
    unsigned target;
};

struct ExplicitChain {
    unsigned bits = 0;        // state bits; the encodings are 0 .. 2^bits - 1
    unsigned actionBits = 1;
    unsigned numStates = 1;   // the states are the encodings below this
    unsigned tau = 0;         // the internal action
    std::vector<unsigned> initial;
    std::vector<Move> moves;
    std::map<std::pair<unsigned, unsigned>, double> rates;
    // The initial blocks are made as the chain wrapper makes them: every
    // encoding in one block, split by each label set in turn.
    std::vector<std::vector<unsigned>> labels;
    // Leave the initial partition empty (one block of all states).
    bool noInitialPartition = false;

    unsigned encodings() const { return 1u << bits; }
};

// The initial blocks of a chain, as lists of encodings.
std::vector<std::vector<unsigned>> initialBlocks(const ExplicitChain& chain);

// The chain on decision diagrams, on a manager of its own.
class SymbolicChain {
public:
    explicit SymbolicChain(const ExplicitChain& chain);

    Cudd& manager() const { return *mgr; }
    // A number over S, T, A or K.
    BDD onS(unsigned number) const { return cube(number, imc.varS); }
    BDD onT(unsigned number) const { return cube(number, imc.varT); }
    BDD onA(unsigned number) const { return cube(number, imc.varA); }
    BDD onK(unsigned number) const { return cube(number, imc.varK); }
    BDD set(const std::vector<unsigned>& encodings) const;

    // The number that a partition over (S, K) gives an encoding, or -1.
    int blockOf(const BDD& partition, unsigned encoding) const;
    // Readings of a (quotient) system on the same variables.
    double rate(const ADD& rates, unsigned source, unsigned target) const;
    bool hasMove(const BDD& transitions, unsigned source, unsigned action, unsigned target) const;
    bool contains(const BDD& set, unsigned encoding) const;

    std::unique_ptr<Cudd> mgr;
    trelkin::IMC imc;

private:
    BDD cube(unsigned number, const std::vector<BDD>& vars) const;
    unsigned bits;
};

// The result of the reference: block ids per encoding (-1 outside every
// block) and the quotient between block ids.
struct ReferenceQuotient {
    std::vector<int> blockOf;
    int blocks = 0;
    std::map<std::pair<int, int>, double> rates;  // non-zero rates only
    std::set<std::tuple<int, unsigned, int>> moves;
    std::set<int> initialBlocks;
};

// The coarsest partition, refining the initial one, in which all encodings
// of a block have equal weak signatures (weak steps into blocks) and equal
// weak stochastic signatures, with stable divergence and maximal progress;
// every block is refined in every round until nothing splits.
ReferenceQuotient referenceBisimulation(const ExplicitChain& chain);

// The bisimulation as the chain wrapper runs it, with the given settings.
struct Settings {
    unsigned closure = 0;
    bool optimizeCofactors = true;
    bool prepartitioning = false;
    bool varorderChange = false;
    // The blocks of a pass refined together.
    bool refineTogether = false;
    // Dynamic reordering, with a reordering due at once.
    bool dynReorder = false;
};

struct SymbolicResult {
    BDD partition;
    trelkin::IMC quotient;
};

SymbolicResult runBisimulation(const SymbolicChain& chain, const Settings& settings = Settings());
// The same with a bisimulation made on the chain's system.
SymbolicResult runBisimulation(trelkin::WeakStochasticBisimulation& bisim, const SymbolicChain& chain,
                               const Settings& settings);

// Fails the running test wherever the partition or the quotient differs
// from the reference (block numbers are matched through the encodings).
void expectSameAsReference(const SymbolicChain& chain, const SymbolicResult& result,
                           const ReferenceQuotient& reference);

}  // namespace trelkintest

#endif
