#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <cstddef>
#include <memory>
#include <set>
#include <utility>

namespace torvel {

class GlobalValuation;

// Index of one value slot within the store of one value type, counted from 1
// in the order in which the slots were added; 0 never names a slot.
using ValueRef = std::size_t;

// A slot of the whole store: its value type and its index within that type.
using ValueReference = std::pair<ZarnDataTypeTag, ValueRef>;
// The slots an expression reads, ordered by type, then index.
using ValueReferenceSet = std::set<ValueReference>;

// Every holder of a value store keeps it through this.
using ValuationPtr = std::shared_ptr<GlobalValuation>;

}  // namespace torvel
