/*
 * Turns numbers into diagrams over blocks of variables and variable assignments back into numbers.
 * Block creation adds variables to the manager; the other functions work on blocks that already
 * exist. Encoding and decoding both tie bit k to element k of a block, so they must change
 * together, and comparing or swapping pairs two blocks by that same position.
 */
#include "sevrin/internal/BddDomain.h"

#include "trelkin-1.5/src/ComputeCube.h"

#include <cassert>

namespace sevrin {
namespace internal {

namespace {

// Variables that n values need: ceil(log2 n), 0 below 2.
unsigned logBase2(big_int n) {
    if (n < 2) return 0;
    unsigned r = 1;
    // Halves n, rounding up, until 2 is left. For n = 5 the values are 5, 3, 2 and r goes 1, 2, 3:
    // three variables, enough for 8 values.
    while (n > 2) {
        // Parity has to be read before the division changes n.
        const bool odd = mpz_odd_p(n.get_mpz_t()) != 0;
        n /= 2;
        if (odd) n += 1;
        ++r;
    }
    return r;
}

big_int raise2ToPowerOf(unsigned k) { return big_int(1) << k; }

// A diagram with the variables of two domains exchanged by the raw swap of
// its kind.
template <typename Diagram>
Diagram swapDomains(Cudd& manager, const Diagram& f, const BddDomain& d1, const BddDomain& d2,
                    DdNode* (*swap)(DdManager*, DdNode*, DdNode**, DdNode**, int)) {
    // The raw node pointers stay valid during the call because the blocks hold references to their
    // literals. Both arrays are read up to d1's size, so d2 must be at least as long.
    std::vector<DdNode*> x, y;
    for (std::size_t k = 0; k < d1.size(); ++k) {
        x.push_back(d1[k].getNode());
        y.push_back(d2[k].getNode());
    }
    return Diagram(manager, swap(manager.getManager(), f.getNode(), x.data(), y.data(), int(x.size())));
}

}  // namespace

BddDomainManager::BddDomainManager(Cudd* manager) : cuddManager(manager) {}

Cudd* BddDomainManager::getCuddManager() const { return cuddManager; }

BDD BddDomainManager::bddZero() const { return cuddManager->bddZero(); }

BddDomain BddDomainManager::createBddDomain(const big_int& n, int level) const {
    const std::vector<BddDomain> domains = createBddDomains({n}, level);
    assert(domains.size() == 1);
    return domains.front();
}

std::vector<BddDomain> BddDomainManager::createBddDomains(const std::vector<big_int>& sizes, int level) const {
    std::vector<unsigned> bits;
    unsigned total = 0;
    for (const big_int& n : sizes) {
        bits.push_back(logBase2(n));
        total += bits.back();
    }
    // Resolved once, before the loop, because ReadSize grows with each variable created there.
    if (level == -1) level = cuddManager->ReadSize();

    std::vector<BddDomain> domains(sizes.size());
    std::size_t cursor = 0;
    // With no sizes the total is 0 and the loop below does not run, so the modulo by an empty
    // vector is not reached.
    auto advance = [&] { cursor = (cursor + 1) % domains.size(); };
    // Deals the variables out in turn, skipping blocks that are full; as long as k is below the
    // total, some block has room, so the inner loop ends. Sizes {5, 2} need 3 and 1 bits: v0 goes
    // to the first block, v1 to the second, v2 and v3 to the first, giving {v3, v2, v0} and {v1}.
    for (unsigned k = 0; k < total; ++k) {
        const BDD v = cuddManager->bddNewVarAtLevel(level + int(k));
        while (domains[cursor].size() == bits[cursor]) advance();
        // The variable created first ends as the most significant bit.
        domains[cursor].insert(domains[cursor].begin(), v);
        advance();
    }
    return domains;
}

big_int BddDomainManager::getDomainCapacity(const BddDomain& domain) const {
    return raise2ToPowerOf(unsigned(domain.size()));
}

BddDomain BddDomainManager::getCartesianProduct(const BddDomain& bddDomain1, const BddDomain& bddDomain2) {
    // A shared variable would have to stand for two bits of the product at once, so some numbers
    // could not be represented.
    assert(BddDomainManager::checkDomainsAreDisjoint(bddDomain1, bddDomain2));
    BddDomain product(bddDomain1);
    product.insert(product.end(), bddDomain2.begin(), bddDomain2.end());
    return product;
}

bool BddDomainManager::checkDomainsAreDisjoint(const BddDomain& bddDomain1, const BddDomain& bddDomain2) {
    for (const BDD& a : bddDomain1) {
        for (const BDD& b : bddDomain2) {
            if (a == b) return false;
        }
    }
    return true;
}

BDD BddDomainManager::getCube(const BddDomain& domain) const {
    return trelkin::internal::computeCube(cuddManager, domain);
}

BDD BddDomainManager::getEquivalenceBdd(const BddDomain& bddDomain1, const BddDomain& bddDomain2) const {
    assert(bddDomain1.size() == bddDomain2.size());
    BDD equal = cuddManager->bddOne();
    // Each factor is true when both blocks agree on bit k. Two empty blocks leave the constant
    // one, as both hold 0.
    for (std::size_t k = 0; k < bddDomain1.size(); ++k) {
        equal &= (bddDomain1[k] & bddDomain2[k]) | ((!bddDomain1[k]) & (!bddDomain2[k]));
    }
    return equal;
}

BDD BddDomainManager::getBddForNumber(const BddDomain& domain, big_int number) const {
    // Over three variables, 5 (binary 101) gives element 0 and element 2 positive and element 1
    // negated. 13 (binary 1101) gives the same minterm, since bit 3 is not looked at.
    BDD minterm = cuddManager->bddOne();
    for (std::size_t k = 0; k < domain.size(); ++k) {
        // Two's complement bits, so that a negative number, too, gives its
        // value modulo the capacity.
        minterm &= mpz_tstbit(number.get_mpz_t(), mp_bitcnt_t(k)) != 0 ? domain[k] : !domain[k];
    }
    return minterm;
}

BDD BddDomainManager::getBddForNumbers(const BddDomain& domain, const std::vector<big_int>& numbers) const {
    // Starting from zero, an empty list gives the empty set; repeated numbers change nothing.
    BDD set = bddZero();
    for (const big_int& n : numbers) set |= getBddForNumber(domain, n);
    return set;
}

BDD BddDomainManager::swapDomainsInBdd(const BDD& bdd, const BddDomain& bddDomain1,
                                       const BddDomain& bddDomain2) const {
    assert(bddDomain1.size() == bddDomain2.size());
    return swapDomains(*cuddManager, bdd, bddDomain1, bddDomain2, Cudd_bddSwapVariables);
}

ADD BddDomainManager::swapDomainsInAdd(const ADD& add, const BddDomain& bddDomain1,
                                       const BddDomain& bddDomain2) const {
    assert(bddDomain1.size() == bddDomain2.size());
    return swapDomains(*cuddManager, add, bddDomain1, bddDomain2, Cudd_addSwapVariables);
}

std::vector<int> BddDomainManager::getVariablesOfBddDomain(const BddDomain& domain) {
    std::vector<int> indices;
    // These are variable indices, not levels: an index stays fixed when new variables are inserted
    // above it.
    for (const BDD& v : domain) indices.push_back(int(v.NodeReadIndex()));
    return indices;
}

big_int BddDomainManager::getNumberForDdVariableAssignment(const std::vector<int>& assignment,
                                                          const BddDomain& domain) {
    big_int number = 0;
    for (std::size_t k = 0; k < domain.size(); ++k) {
        // The assignment is looked up by variable index, not by position in the block, so it must
        // reach the highest index in the domain. Entries 1, 0, 1 for elements 0, 1, 2 add up to 1
        // + 4 = 5.
        if (assignment[domain[k].NodeReadIndex()] == 1) number += raise2ToPowerOf(unsigned(k));
    }
    return number;
}

}  // namespace internal
}  // namespace sevrin
