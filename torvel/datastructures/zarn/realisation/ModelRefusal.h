#pragma once

#include <string>

class Zarn;

namespace torvel {

class ZarnComponentRealisation;

// Throws model_exception for an element of the component instance `where`
// that cannot be realised: "<problem> in <kind> "<element as written>" of
// main.pump (Pump.impl)". Without an element only the kind is named, and
// without a kind only the instance.
[[noreturn]] void refuseModel(const ZarnComponentRealisation& where, const std::string& problem,
                              const char* kind = nullptr, const Zarn* element = nullptr);

}  // namespace torvel
