/*
 * Stores the automaton states and the permanent values of one saved configuration.
 */
#include "torvel/datastructures/eda/GlobalConfigurationSnapshot.h"

#include "torvel/datastructures/zarn/realisation/valuations/DynamicValuesContainer.h"

namespace torvel {

GlobalConfigurationSnapshot::GlobalConfigurationSnapshot(const std::map<EDA*, EDA::State>& edaStates,
                                                         DynamicValuesContainerPermanent* values)
    : values(values) {
    this->edaStates = edaStates;
}

// Defaulted here because deleting `values` needs its complete type, which the header only
// declares.
GlobalConfigurationSnapshot::~GlobalConfigurationSnapshot() = default;

}  // namespace torvel
