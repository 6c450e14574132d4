#ifndef SEVRIN_INTERNAL_IMCFACTORY_H
#define SEVRIN_INTERNAL_IMCFACTORY_H

#include "sevrin/ImcFactoryInterface.h"
#include "sevrin/internal/BddDomain.h"

#include <boost/shared_ptr.hpp>

namespace sevrin {
namespace internal {

// Owns a fresh decision-diagram manager whose first variables are the
// action domain; every chain puts its state variables above them.
class ImcFactory : public ImcFactoryInterface {
public:
    ImcFactory(big_int numberOfActions, label_type numberOfStateLabels, big_int internalAction);

    big_int getInternalAction() const override;
    big_int getNumberOfActions() const override;
    label_type getNumberOfStateLabels() const override;
    ImcInterface* createImc(big_int stateSpaceSize) override;

private:
    // Declared first so that it is released after the action domain.
    boost::shared_ptr<Cudd> cuddManager;
    BddDomainManager bddDomainManager;
    BddDomain actionDomain;
    label_type numberOfStateLabels;
    big_int internalAction;
};

}  // namespace internal
}  // namespace sevrin

#endif
