/*
 * Defines the three process-wide id counters, which start at 0 before any model is read.
 */
#include "torvel/algorithms/parser/ZarnComponentImplementationConstructor.h"

namespace torvel {

unsigned int ZarnComponentImplementationConstructor::mModeId = 0;
unsigned int ZarnComponentImplementationConstructor::mTransitionId = 0;
unsigned int ZarnComponentImplementationConstructor::mSubcompId = 0;

}  // namespace torvel
