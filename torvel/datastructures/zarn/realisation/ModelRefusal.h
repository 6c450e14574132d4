#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <string>

class Zarn;

namespace torvel {

class ZarnComponentRealisation;
class ZarnReference;

// Words of refusals: a value type by its keyword ("int"), a reference as
// written ("sub.x").
std::string typeKeyword(ZarnDataTypeTag type);
std::string writtenName(const ZarnReference& reference);

// Throws model_exception for an element of the component instance `where`
// that cannot be realised: "<problem> in <kind> "<element as written>" of
// main.pump (Pump.impl)". Without an element only the kind is named, and
// without a kind only the instance.
[[noreturn]] void refuseModel(const ZarnComponentRealisation& where, const std::string& problem,
                              const char* kind = nullptr, const Zarn* element = nullptr);

}  // namespace torvel
