#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <gtest/gtest.h>

namespace testparts {

// The eight value types in tag order, for typed test suites.
using AllValueTypes =
    ::testing::Types<torvel::ZarnBool, torvel::ZarnReal, torvel::ZarnInt, torvel::ZarnContinuous,
                     torvel::ZarnClock, torvel::ZarnEnum, torvel::ZarnInterval, torvel::ZarnModeVal>;

}  // namespace testparts
