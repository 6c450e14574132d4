#include "trelkin-1.5/src/IMCBisimulation.h"

#include "trelkin-1.5/src/BDDbasedBisimulationPDep.h"
#include "trelkin-1.5/src/NumberDiagrams.h"

#include <algorithm>
#include <cassert>

namespace trelkin {

template <typename Base>
std::size_t IMCBisimulation<Base>::NodePairHash::operator()(const std::pair<DdNode*, DdNode*>& key) const {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(key.first);
    const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(key.second);
    return std::hash<std::uintptr_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
}

template <typename Base>
std::size_t IMCBisimulation<Base>::NodeTripleHash::operator()(const NodeTriple& key) const {
    const auto bits = [](DdNode* node) { return reinterpret_cast<std::uintptr_t>(node); };
    return std::hash<std::uintptr_t>()((bits(key.f) * 0x9E3779B97F4A7C15ull ^ bits(key.g)) * 0x9E3779B97F4A7C15ull ^
                                       bits(key.block));
}

template <typename Base>
IMCBisimulation<Base>::IMCBisimulation(const typename Base::SystemType& system)
    : Base(system),
      eqSTadd(this->eqST.Add()),
      cubeTadd(this->cubeT.Add()),
      cubeSadd(this->cubeS.Add()),
      prepartitionRelation(this->manager->bddZero()) {
#ifndef NDEBUG
    // The numbering of a block walks the state variables first.
    const auto level = [this](const BDD& v) { return this->manager->ReadPerm(int(v.NodeReadIndex())); };
    int lowestState = -1;
    for (const BDD& v : this->system.varS) lowestState = std::max(lowestState, level(v));
    for (const auto* vars : {&this->system.varA, &this->system.varK}) {
        for (const BDD& v : *vars) assert(level(v) > lowestState && "state variables above actions and block numbers");
    }
#endif
}

template <typename Base>
ADD IMCBisimulation<Base>::renameST(const ADD& f) const {
    return eqSTadd.TimesExistAbstract(f, cubeSadd);
}

template <typename Base>
BDD IMCBisimulation<Base>::internalSources() const {
    const auto& system = this->system;
    if (system.tau.IsZero()) return this->manager->bddZero();
    return system.transitions.Cofactor(system.tau).ExistAbstract(this->cubeT);
}

template <typename Base>
BDD IMCBisimulation<Base>::partitionOnT() {
    if (partitionOfT != this->partition) {
        partitionOfT = this->partition;
        partitionT = this->renameST(this->partition);
        // Kept, so that its nodes are not freed and revived for every block.
        partitionTadd = partitionT.Add();
        blockRatesCost = 0;
    }
    return partitionT;
}

template <typename Base>
ADD IMCBisimulation<Base>::cumulativeRates(const BDD& sources) {
    partitionOnT();
    Cudd& manager = *this->manager;
    // The sums of all encodings serve every block of a partition, but cost
    // more than those of one block: they are made once the sums of blocks
    // under this partition have taken as many lookups of the computed table
    // as the sums of all encodings took the last time (before that, as many
    // as the first sums of a block took). So a partition whose blocks all
    // ask for their sums, as in the last round of the refinement, costs
    // about twice the sums of all encodings at most, which the quotient
    // needs as well.
    if (!allRatesCurrent()) {
        if (allRatesCost < 0 || blockRatesCost < allRatesCost) {
            const double before = manager.ReadCacheLookUps();
            const ADD result =
                (sources.Add() * this->system.markovTransitions).TimesExistAbstract(partitionTadd, cubeTadd);
            const double cost = manager.ReadCacheLookUps() - before;
            blockRatesCost += cost;
            if (allRatesCost < 0) allRatesCost = cost;
            return result;
        }
        const double before = manager.ReadCacheLookUps();
        cumulativeRatesOfAll();
        allRatesCost = manager.ReadCacheLookUps() - before;
    }
    return sources.Add() * allRates;
}


template <typename Base>
ADD IMCBisimulation<Base>::cumulativeRatesOfAll() {
    partitionOnT();
    // The order is taken before summing, which a reordering may interrupt.
    std::vector<int> order = variableOrder();
    if (allRatesFor == partitionT && allRatesOrder == order) return allRates;
    // The high bits of the block numbers are mostly 0 in every block: they
    // are left out of the sum, whose partial sums would otherwise carry
    // them below every state, and put back at the end. Every sum stays the
    // same (the rates of s into k are summed over the same encodings of T
    // in the same order), as does a product with 0 or 1.
    const BDD used = this->partition.ExistAbstract(this->cubeS);
    BDD unusedBits = this->manager->bddOne();
    BDD unusedZero = this->manager->bddOne();
    for (const BDD& v : this->system.varK) {
        if ((used & v).IsZero()) {
            unusedBits &= v;
            unusedZero &= !v;
        }
    }
    const ADD sums =
        this->system.markovTransitions.TimesExistAbstract(partitionT.ExistAbstract(unusedBits).Add(), cubeTadd);
    allRates = unusedZero.IsOne() ? sums : sums * unusedZero.Add();
    allRatesFor = partitionT;
    allRatesOrder = std::move(order);
    return allRates;
}

template <typename Base>
bool IMCBisimulation<Base>::allRatesCurrent() const {
    return allRatesFor == partitionT && allRatesOrder == variableOrder();
}

template <typename Base>
std::vector<int> IMCBisimulation<Base>::variableOrder() const {
    std::vector<int> order(std::size_t(this->manager->ReadSize()));
    for (std::size_t level = 0; level < order.size(); ++level) order[level] = this->manager->ReadInvPerm(int(level));
    return order;
}

template <typename Base>
void IMCBisimulation<Base>::preprocess() {
    Base::preprocess();
    auto& system = this->system;
    system.markovTransitions *= (!internalSources()).Add();
}

template <typename Base>
void IMCBisimulation<Base>::postprocess() {}

template <typename Base>
BDD IMCBisimulation<Base>::refineBlock(const BDD& block, bool prepartition) {
    const BDD outside = this->marker & !block;
    const BDD sig = (prepartition ? computePrepartitionSignature(block) : computeSignature(block)) | outside;
    const ADD rates = prepartition ? this->manager->addZero() : computeStochasticSignature(block);
    this->pauseReordering();
    refineMemo.clear();
    const BDD result = refine(sig.getNode(), rates.getNode());
    refineMemo.clear();
    this->resumeReordering();
    return result;
}

template <typename Base>
BDD IMCBisimulation<Base>::refine(DdNode* f, DdNode* g) {
    const std::pair<DdNode*, DdNode*> key(f, g);
    const auto hit = refineMemo.find(key);
    if (hit != refineMemo.end()) return hit->second;

    BDD result;
    DdNode* const F = Cudd_Regular(f);
    if (f == this->marker.getNode()) {
        result = this->manager->bddZero();
    } else if (cuddIsConstant(F) && cuddIsConstant(g)) {
        result = this->gen->getNextNumberBDD();
    } else {
        DdManager* const dd = this->manager->getManager();
        const unsigned v = cuddI(dd, F->index) < cuddI(dd, g->index) ? F->index : g->index;
        if (this->isStateVariable(v)) {
            DdNode *f1 = f, *f0 = f, *g1 = g, *g0 = g;
            if (F->index == v) {
                f1 = Cudd_NotCond(cuddT(F), Cudd_IsComplement(f));
                f0 = Cudd_NotCond(cuddE(F), Cudd_IsComplement(f));
            }
            if (g->index == v) {
                g1 = cuddT(g);
                g0 = cuddE(g);
            }
            const BDD high = refine(f1, g1);
            const BDD low = refine(f0, g0);
            result = this->manager->bddVar(int(v)).Ite(high, low);
        } else {
            // Only the signature is left.
            result = this->gen->getNextNumberBDD();
        }
    }
    refineMemo.emplace(key, result);
    return result;
}

template <typename Base>
BDD IMCBisimulation<Base>::refineBlocks(const BDD& states, BDD& split) {
    const BDD outside = this->marker & !states;
    const BDD sig = computeSignature(states) | outside;
    const ADD rates = computeStochasticSignatureOfBlocks(states);
    const BDD blocks = this->partition & states;
    this->pauseReordering();
    refineTogetherMemo.clear();
    numbersOfBlock.clear();
    const BDD result = refineTogether(sig.getNode(), rates.getNode(), blocks.getNode());
    BDD splitNumbers = this->manager->bddZero();
    for (const auto& entry : numbersOfBlock) {
        if (entry.second) splitNumbers |= BDD(*this->manager, entry.first);
    }
    refineTogetherMemo.clear();
    numbersOfBlock.clear();
    this->resumeReordering();
    split = splitNumbers.IsZero() ? splitNumbers : blocks.AndAbstract(splitNumbers, this->cubeK);
    return result;
}

template <typename Base>
BDD IMCBisimulation<Base>::refineTogether(DdNode* f, DdNode* g, DdNode* block) {
    const NodeTriple key{f, g, block};
    const auto hit = refineTogetherMemo.find(key);
    if (hit != refineTogetherMemo.end()) return hit->second;

    BDD result;
    DdNode* const F = Cudd_Regular(f);
    DdNode* const B = Cudd_Regular(block);
    DdManager* const dd = this->manager->getManager();
    const auto level = [dd](DdNode* node) {
        return cuddIsConstant(node) ? unsigned(CUDD_CONST_INDEX) : unsigned(cuddI(dd, node->index));
    };
    if (f == this->marker.getNode()) {
        result = this->manager->bddZero();
    } else {
        // The top variable of the three, if it is a state variable.
        DdNode* top = F;
        if (level(g) < level(top)) top = g;
        if (level(B) < level(top)) top = B;
        if (this->isStateVariable(top->index)) {
            const unsigned index = top->index;
            const auto split = [index](DdNode* node, DdNode*& high, DdNode*& low) {
                DdNode* const regular = Cudd_Regular(node);
                high = low = node;
                if (!cuddIsConstant(regular) && regular->index == index) {
                    high = Cudd_NotCond(cuddT(regular), Cudd_IsComplement(node));
                    low = Cudd_NotCond(cuddE(regular), Cudd_IsComplement(node));
                }
            };
            DdNode *f1, *f0, *g1, *g0, *b1, *b0;
            split(f, f1, f0);
            split(g, g1, g0);
            split(block, b1, b0);
            const BDD high = refineTogether(f1, g1, b1);
            const BDD low = refineTogether(f0, g0, b0);
            result = this->manager->bddVar(int(index)).Ite(high, low);
        } else {
            // Only the signature and the block are left: the block's first
            // class keeps its number.
            const auto numbers = numbersOfBlock.emplace(block, false);
            if (numbers.second) {
                result = BDD(*this->manager, block);
            } else {
                result = this->gen->getNextNumberBDD();
                numbers.first->second = true;
            }
        }
    }
    refineTogetherMemo.emplace(key, result);
    return result;
}

template <typename Base>
void IMCBisimulation<Base>::preparePrepartitionSignature() {
    this->computeTauClosure();
    const auto& system = this->system;
    const BDD visible =
        this->renameTX(this->tauClosure).AndAbstract(this->renameSX(system.transitions), this->cubeX) & !system.tau;
    prepartitionRelation =
        this->renameTX(visible).AndAbstract(this->renameSX(this->tauClosure), this->cubeX);
}

template <typename Base>
BDD IMCBisimulation<Base>::computePrepartitionSignature(const BDD& block) {
    return (prepartitionRelation & block).AndAbstract(partitionOnT(), this->cubeT);
}

template <typename Base>
void IMCBisimulation<Base>::computePrepartitioning() {
    assert(this->gen != nullptr);
    preparePrepartitionSignature();
    std::vector<BDD> blocks = this->system.initialPartition;
    // No initial blocks stand for one block of all states.
    if (blocks.empty()) blocks.push_back(this->system.states);
    BlockNumberGenerator& numbers = *this->blockNumbers;
    for (int iteration = 0; iteration < 8; ++iteration) {
        const unsigned before = numbers.usedSize();
        numbers.resetAll();
        BDD refined = this->manager->bddZero();
        for (const BDD& block : blocks) refined |= refineBlock(block, true);
        this->partition = refined;
        if (numbers.usedSize() <= before) break;
    }
}

template <typename Base>
void IMCBisimulation<Base>::minimize() {
    Base::minimize();
    Cudd* const manager = this->manager;
    auto& system = this->system;
    const BDD& partition = this->partition;
    const BDD& cubeS = this->cubeS;
    const auto onS = [&](const BDD& overK) { return internal::renameVariables(manager, system.varK, system.varS, overK); };
    // The numbers of the blocks that meet a set of encodings.
    const auto blocksMeeting = [&](const BDD& set) { return onS(set.AndAbstract(partition, cubeS)); };

    // Source blocks go onto T. Transitions: target blocks go from there onto
    // X with a move between neighbouring levels (S onto T, T onto X), so that
    // source and target blocks meet on T and X, next to S and T where the
    // quotient wants them. Rates: the sums into the blocks (on K) of every
    // encoding, if the refinement left them, meet the source blocks on T;
    // else the sums into the blocks on X do. Only diagrams over blocks move
    // far, besides the partition itself.
    const BDD sourceBlocks = internal::renameVariables(manager, system.varK, system.varT, partition);
    const BDD targetBlocks =
        internal::rotateVariables(manager, system.varS, system.varT, system.varX, sourceBlocks);
    const BDD toBlocks = system.transitions.AndAbstract(targetBlocks, this->cubeT);
    system.transitions = internal::rotateVariables(manager, system.varT, system.varS, system.varX,
                                                   toBlocks.AndAbstract(sourceBlocks, cubeS));

    partitionOnT();
    if (allRatesCurrent()) {
        const ADD largest = sourceBlocks.Add().TimesMaxAbstract(allRates, cubeSadd);
        system.markovTransitions =
            internal::rotateVariables(manager, system.varT, system.varS, system.varK, largest);
    } else {
        // Summed afresh, the rates go into target blocks on X, so that only
        // moves between neighbouring levels follow; the sums are those of
        // cumulativeRatesOfAll, over T in the same order.
        const ADD intoBlocks = system.markovTransitions.TimesExistAbstract(targetBlocks.Add(), cubeTadd);
        const ADD largest = sourceBlocks.Add().TimesMaxAbstract(intoBlocks, cubeSadd);
        system.markovTransitions =
            internal::rotateVariables(manager, system.varT, system.varS, system.varX, largest);
    }

    const BDD states = onS(partition.ExistAbstract(cubeS));
    system.initialStates = blocksMeeting(system.initialStates);
    std::vector<BDD>& initial = system.initialPartition;
    if (initial.size() == 1) {
        initial[0] = states;
    } else if (initial.size() == 2) {
        initial[0] = blocksMeeting(initial[0]);
        initial[1] = states & !initial[0];
    } else {
        for (BDD& entry : initial) entry = blocksMeeting(entry);
    }
    system.states = states;
}

template class IMCBisimulation<BDDbasedBisimulationPDep<IMC>>;

}  // namespace trelkin
