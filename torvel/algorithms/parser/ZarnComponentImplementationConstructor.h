#pragma once

namespace torvel {

// The ids of the syntax modes, transitions and subcomponents the model
// reader makes: each counter counts from 0 over the whole process, in the
// order in which the objects are made, and is never reset. Touched only
// while a model is read, before any worker exists.
class ZarnComponentImplementationConstructor {
public:
    static unsigned int mModeId;
    static unsigned int mTransitionId;
    static unsigned int mSubcompId;
};

}  // namespace torvel
