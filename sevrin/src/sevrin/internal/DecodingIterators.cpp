/*
 * Decodes satisfying assignments of diagrams into numbers and transitions. Each constructor gives
 * the base class the diagram and the variables to enumerate, keeps the domains, and decodes the
 * first assignment; the base class then calls decode after each advance that does not reach the
 * end. The result is stored in current, which keeps its last value at the end.
 */
#include "sevrin/internal/DecodingIterators.h"

namespace sevrin {
namespace internal {

template class DecodingIterator<BigIntsIterator, big_int>;
template class DecodingIterator<ActionTransitionsIterator, ActionTransition>;
template class DecodingIterator<MarkovianTransitionsIterator, MarkovianTransition>;

namespace {

std::vector<int> variablesOf(std::initializer_list<const BddDomain*> domains) {
    std::vector<int> variables;
    // Keeps the order of the arguments, with each domain's least significant variable first.
    for (const BddDomain* d : domains) {
        const std::vector<int> indices = BddDomainManager::getVariablesOfBddDomain(*d);
        variables.insert(variables.end(), indices.begin(), indices.end());
    }
    return variables;
}

}  // namespace

BigIntsIterator::BigIntsIterator(const BDD& set, const BddDomain& domain)
    : DecodingIterator(set, BddDomainManager::getVariablesOfBddDomain(domain)), domain(domain) {
    // This has to wait for the constructor body: decode reads domain, which is initialized after
    // the base class.
    decodeUnlessAtEnd();
}

void BigIntsIterator::decode() { current = BddDomainManager::getNumberForDdVariableAssignment(assignment(), domain); }

// The parameters run source, target, action, but the variables are listed source, action, target.
// All three domains have the same type, so the compiler does not catch a mix-up.
ActionTransitionsIterator::ActionTransitionsIterator(const BDD& transitions, const BddDomain& source,
                                                     const BddDomain& target, const BddDomain& action)
    : DecodingIterator(transitions, variablesOf({&source, &action, &target})),
      sourceDomain(source),
      targetDomain(target),
      actionDomain(action) {
    decodeUnlessAtEnd();
}

void ActionTransitionsIterator::decode() {
    current = ActionTransition(BddDomainManager::getNumberForDdVariableAssignment(assignment(), sourceDomain),
                               BddDomainManager::getNumberForDdVariableAssignment(assignment(), targetDomain),
                               BddDomainManager::getNumberForDdVariableAssignment(assignment(), actionDomain));
}

MarkovianTransitionsIterator::MarkovianTransitionsIterator(const ADD& rates, const BddDomain& source,
                                                           const BddDomain& target)
    : DecodingIterator(rates, variablesOf({&source, &target})), sourceDomain(source), targetDomain(target) {
    decodeUnlessAtEnd();
}

void MarkovianTransitionsIterator::decode() {
    // Source and target are read from the same assignment, each through its own variables; the
    // rate is the diagram's value there.
    current = MarkovianTransition(BddDomainManager::getNumberForDdVariableAssignment(assignment(), sourceDomain),
                                  BddDomainManager::getNumberForDdVariableAssignment(assignment(), targetDomain),
                                  functionValue());
}

}  // namespace internal
}  // namespace sevrin
