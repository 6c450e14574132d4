#ifndef SEVRIN_INTERNAL_BDDDOMAIN_H
#define SEVRIN_INTERNAL_BDDDOMAIN_H

// Numbers encoded in blocks of decision-diagram variables. Bit k of a
// number lives on element k of its block (element 0 is the least
// significant bit); a block's most significant bit lies highest in the
// variable order, and blocks created together are interleaved bit by bit
// from their most significant bits down. The enumeration order of states
// and transitions rests on this layout.

#include "dd/Cudd.h"
#include "sevrin/BigInt.h"

#include <vector>

namespace sevrin {
namespace internal {

// Positive literals of the block's variables; element k carries 2^k. A
// block of b variables holds the numbers 0 to 2^b - 1; the empty block
// holds only 0.
typedef std::vector<BDD> BddDomain;

// Creates blocks in a decision-diagram manager and encodes, decodes,
// compares and exchanges numbers over them. Holds the manager without
// owning it; copied by value into its users.
class BddDomainManager {
public:
    explicit BddDomainManager(Cudd* manager);

    Cudd* getCuddManager() const;
    BDD bddZero() const;

    // A block for n values: ceil(log2 n) new variables (none for 0 or 1).
    // Level: a position in the variable order (0 the top); -1 is below
    // every variable.
    BddDomain createBddDomain(const big_int& n, int level) const;
    // One block per size, the new variables on consecutive levels from
    // `level` on, dealt out to the blocks from their most significant bits
    // down.
    std::vector<BddDomain> createBddDomains(const std::vector<big_int>& sizes, int level) const;
    // 2 to the number of the domain's variables.
    big_int getDomainCapacity(const BddDomain& domain) const;

    // The variables of the first domain followed by those of the second: a
    // number over the result is x + y * 2^|bddDomain1|.
    static BddDomain getCartesianProduct(const BddDomain& bddDomain1, const BddDomain& bddDomain2);
    static bool checkDomainsAreDisjoint(const BddDomain& bddDomain1, const BddDomain& bddDomain2);

    // Conjunction of the domain's variables.
    BDD getCube(const BddDomain& domain) const;
    // The two blocks (of equal size) hold the same number.
    BDD getEquivalenceBdd(const BddDomain& bddDomain1, const BddDomain& bddDomain2) const;
    // The minterm of the number modulo the domain's capacity.
    BDD getBddForNumber(const BddDomain& domain, big_int number) const;
    BDD getBddForNumbers(const BddDomain& domain, const std::vector<big_int>& numbers) const;
    // The diagram with the variables of two blocks of equal size exchanged
    // position by position.
    BDD swapDomainsInBdd(const BDD& bdd, const BddDomain& bddDomain1, const BddDomain& bddDomain2) const;
    ADD swapDomainsInAdd(const ADD& add, const BddDomain& bddDomain1, const BddDomain& bddDomain2) const;

    // The variable index of each element, least significant first.
    static std::vector<int> getVariablesOfBddDomain(const BddDomain& domain);
    // The number that an assignment (indexed by variable index) gives the
    // domain: bit k is set when the entry of element k's variable is 1 (0
    // and the don't-care value 2 leave it clear).
    static big_int getNumberForDdVariableAssignment(const std::vector<int>& assignment, const BddDomain& domain);

private:
    Cudd* cuddManager;
};

}  // namespace internal
}  // namespace sevrin

#endif
