#pragma once

// Small models of the simulator's tests, each one component.

#include "ModelBuilder.h"

namespace simulatormodels {

using namespace testmodel;

// s0 -> s1 -> s2 -> s3, each transition enabled once the clock reaches 1,
// 2 and 3; s0 lasts at most until 1. Under asap the steps come at 1, 2, 3,
// and s3 has no way out.
inline void stages(ModelBuilder& model) {
    model.component("Stages")
        .clock("c")
        .initialMode("s0", guard(clockVar("c"), "<=", 1))
        .mode("s1")
        .mode("s2")
        .mode("s3")
        .transition("s0", "s1", when(guard(clockVar("c"), ">=", 1)))
        .transition("s1", "s2", when(guard(clockVar("c"), ">=", 2)))
        .transition("s2", "s3", when(guard(clockVar("c"), ">=", 3)));
}

// A transition that could come only after the invariant of its mode ended.
inline void timeLockedTransition(ModelBuilder& model) {
    model.component("Stuck")
        .clock("c")
        .initialMode("s0", guard(clockVar("c"), "<=", 1))
        .mode("s1")
        .transition("s0", "s1", when(guard(clockVar("c"), ">=", 2)));
}

// s0 -> A once the clock reaches 0.25; nothing leaves A. With an invariant,
// time can pass in A only up to its end.
inline void absorbing(ModelBuilder& model, bool withInvariant) {
    auto& component = model.component("Absorbing").clock("c").initialMode("s0");
    if (withInvariant) {
        component.mode("A", guard(clockVar("c"), "<=", 5));
    } else {
        component.mode("A");
    }
    component.transition("s0", "A", when(guard(clockVar("c"), ">=", 0.25)));
}

// One part that fails with the rate.
inline void failingPart(ModelBuilder& model, double rate) {
    model.component("Part").errorPort("fail", rate).initialMode("ok").mode("failed").transition("ok", "failed",
                                                                                                on("fail"));
}

// a -> b once the clock c reaches 2, setting x to c; b allows x <= 1 only.
// The window of the transition counts x as set now (to 0), so asap lets time
// pass to 2 and then cannot take it: "a" for ever.
inline void assignmentBreaksTheTarget(ModelBuilder& model) {
    model.component("Gate")
        .clock("c")
        .data(torvel::ZarnContinuousTag, "x")
        .initialMode("a")
        .mode("b", guard(continuousVar("x"), "<=", 1))
        .transition("a", "b", when(guard(clockVar("c"), ">=", 2)).then(continuousVar("x"), clockVar("c")));
}

}  // namespace simulatormodels
