// Maximum abstraction of ADDs against value tables, its special cases and
// its refusals.

#include "DdTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

using namespace ddtest;

namespace {

class AddMaxAbstractTest : public DdTest {};

TEST_P(AddMaxAbstractTest, MatchesValueTables) {
    for (int round = 0; round < 12; ++round) {
        const Values vf = randomValues();
        // The mask stays below kSize and may be 0, in which case nothing is abstracted.
        const unsigned mask = rng() & (kSize - 1);
        const ADD f = addOf(vf);
        EXPECT_EQ(valuesOf(f.MaxAbstract(addCubeOf(mask))),
                  tabulate<Values>([&](unsigned a) { return maxOver(vf, a, mask); }));
    }
}

TEST_P(AddMaxAbstractTest, SpecialCases) {
    const ADD one = mgr->constant(1), three = mgr->constant(3);
    struct Case {
        ADD f, cube, expected;
    };
    // Both values are negative, so a maximum that wrongly started from 0 would show.
    const ADD negative = ax[2].Ite(mgr->constant(-5), mgr->constant(-2));
    const ADD mixed = ax[1].Ite(ax[4].Ite(mgr->constant(7), mgr->constant(-9)), mgr->constant(2.5));
    // In mixed, abstracting variable 4 (0x10) leaves max(7, -9) = 7 where variable 1 holds and 2.5
    // elsewhere. Abstracting variable 1 (0x2) gives max(7, 2.5) = 7 where variable 4 holds and
    // max(-9, 2.5) = 2.5 elsewhere.
    const Case cases[] = {
        {ax[0].Ite(one, three), ax[0], three},
        {ax[0].Ite(three, one), ax[0], three},
        {negative, ax[2], mgr->constant(-2)},                    // the largest, not the largest in absolute value
        {negative, ax[5], negative},                             // a variable f does not depend on
        {mixed, addCubeOf(0x12), mgr->constant(7)},              // every variable of f
        {mixed, addCubeOf(0x10), ax[1].Ite(mgr->constant(7), mgr->constant(2.5))},
        {mixed, addCubeOf(0x2), ax[4].Ite(mgr->constant(7), mgr->constant(2.5))},
        {mixed, mgr->addOne(), mixed},                           // the constant-one cube
        {mgr->constant(-4), addCubeOf(0x3FF), mgr->constant(-4)},  // a constant
    };
    for (const Case& c : cases) EXPECT_EQ(c.f.MaxAbstract(c.cube), c.expected);
}

TEST_P(AddMaxAbstractTest, RestartsAfterAutomaticReorderings) {
    mgr->AutodynEnable(CUDD_REORDER_SIFT);
    int interrupted = 0;
    for (int round = 0; round < 8; ++round) {
        const Values vf = randomValues(), vg = randomValues();
        const unsigned mask = rng() & (kSize - 1);
        const ADD f = addOf(vf) * addOf(vg), cube = addCubeOf(mask);
        const unsigned int before = mgr->ReadReorderings();
        // Set only after the operands are built, so that the few new nodes it allows are used up
        // inside MaxAbstract and the reordering interrupts the recursion there.
        mgr->SetNextReordering(unsigned(mgr->ReadNodeCount()) + 3);
        const ADD m = f.MaxAbstract(cube);
        interrupted += mgr->ReadReorderings() > before;
        EXPECT_EQ(valuesOf(m), tabulate<Values>([&](unsigned a) {
                      return maxOver(tabulate<Values>([&](unsigned b) { return vf[b] * vg[b]; }), a, mask);
                  }));
    }
    // A round may finish without reordering, but if all did, the values would match without a
    // restart ever having been tried.
    EXPECT_GT(interrupted, 0);
}

TEST_P(AddMaxAbstractTest, RefusesCubesWithNegatedVariables) {
    FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    mgr->SetStderr(err);
    const ADD f = ax[0].Ite(mgr->constant(1), mgr->constant(3));
    try {
        // The argument is a product of literals, but x[0] appears negated, and only cubes of
        // positive variables are accepted.
        f.MaxAbstract((x[1] & !x[0]).Add());
        ADD_FAILURE() << "refused cube accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid argument.");
    }
    // The manager keeps the stream pointer, so it must be given stderr back before the temporary
    // file is closed.
    mgr->SetStderr(stderr);
    std::rewind(err);
    char text[64] = {};
    // The length is compared too, so that extra output such as a trailing newline fails the test.
    // At most 63 bytes are read, which leaves the zeroed buffer terminated.
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, err), std::string("Error: Can only abstract cubes").size());
    EXPECT_EQ(std::string(text), "Error: Can only abstract cubes");
    std::fclose(err);

    // A valid cube is refused as well when its nodes belong to another manager.
    Cudd other;
    EXPECT_THROW(f.MaxAbstract(other.addVar(0)), std::runtime_error);
}

// TEST_P bodies run only through an instantiation; here the four tests run once per mode, twelve
// runs in all.
INSTANTIATE_TEST_SUITE_P(Gc, AddMaxAbstractTest,
                         testing::Values(GcMode::Normal, GcMode::EveryOperation, GcMode::EveryFewNodes), gcModeName);

}  // namespace
