#pragma once

#include "torvel/datastructures/eda/EDA.h"

#include <map>
#include <memory>

namespace torvel {

class DynamicValuesContainerPermanent;

// A saved configuration of a network: every automaton's mode, active flag
// and reactivation-pending flag, and a copy of every permanent value.
// Temporary value layers are not part of it.
class GlobalConfigurationSnapshot {
public:
    // Takes over `values`.
    GlobalConfigurationSnapshot(const std::map<EDA*, EDA::State>& edaStates, DynamicValuesContainerPermanent* values);
    virtual ~GlobalConfigurationSnapshot();
    GlobalConfigurationSnapshot(const GlobalConfigurationSnapshot&) = delete;
    GlobalConfigurationSnapshot& operator=(const GlobalConfigurationSnapshot&) = delete;

    std::map<EDA*, EDA::State> edaStates;
    std::unique_ptr<DynamicValuesContainerPermanent> values;
};

}  // namespace torvel
