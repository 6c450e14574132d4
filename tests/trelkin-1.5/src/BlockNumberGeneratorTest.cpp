// Block numbers: handing out, freeing and reusing, the lists across resets,
// the fatal exit for a number that is not in use, and the cached cubes.

#include "trelkin-1.5/src/BlockNumberGenerator.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>

namespace {

class BlockNumberGeneratorTest : public testing::Test {
protected:
    BlockNumberGeneratorTest() : mgr(std::make_unique<Cudd>(0, 0, 256, 4096, 0)) {
        // Three variables give the numbers 0 to 7, and varK[0] carries the lowest bit.
        for (int i = 0; i < 3; ++i) varK.push_back(mgr->bddVar(i));
    }

    // Declared before varK so that it is destroyed after it: the BDD handles must release their
    // nodes while the manager still exists.
    std::unique_ptr<Cudd> mgr;
    std::vector<BDD> varK;
};

typedef std::list<unsigned> Numbers;

TEST_F(BlockNumberGeneratorTest, FreedNumbersComeBackFirstAcrossResets) {
    trelkin::BlockNumberGenerator gen(mgr.get(), varK);
    EXPECT_EQ(gen.nextNumber(), 0u);
    EXPECT_EQ(gen.nextNumber(), 1u);
    EXPECT_EQ(gen.nextNumber(), 2u);
    // Moves 0, 1 and 2 from the used list to the inactive one, where nextNumber does not look for
    // numbers.
    gen.reset();
    EXPECT_EQ(gen.getInactiveList(), (Numbers{0, 1, 2}));
    EXPECT_EQ(gen.usedSize(), 0u);
    // An inactive number can be freed, and is the next one handed out.
    gen.freeNumber(1);
    EXPECT_EQ(gen.nextNumber(), 1u);
    EXPECT_EQ(gen.getUsedList(), (Numbers{1}));
    EXPECT_EQ(gen.getInactiveList(), (Numbers{0, 2}));
    // False although 0 to 2 were created before the reset, because 1 came from the unused list.
    EXPECT_FALSE(gen.newNumberCreated());
    // The used number goes ahead of the inactive ones: used {1} and inactive {0, 2} become unused
    // {1, 0, 2}. That list is emptied from the front before 3 is made.
    gen.resetAll();
    EXPECT_EQ(gen.getUnusedList(), (Numbers{1, 0, 2}));
    EXPECT_TRUE(gen.getUsedList().empty());
    EXPECT_TRUE(gen.getInactiveList().empty());
    EXPECT_EQ(gen.nextNumber(), 1u);
    EXPECT_EQ(gen.nextNumber(), 0u);
    EXPECT_EQ(gen.nextNumber(), 2u);
    EXPECT_EQ(gen.nextNumber(), 3u);
    EXPECT_TRUE(gen.newNumberCreated());
}

TEST_F(BlockNumberGeneratorTest, UsedNumbersAreFreedAndNewOnesFollow) {
    trelkin::BlockNumberGenerator gen(mgr.get(), varK);
    for (unsigned i = 0; i < 3; ++i) gen.nextNumber();
    gen.freeNumber(1);
    EXPECT_EQ(gen.nextNumber(), 1u);
    EXPECT_EQ(gen.nextNumber(), 3u);
    // After a reset the previous inactive numbers are free, ahead of the
    // ones freed before.
    gen.freeNumber(0);
    // Used is now {2, 1, 3} and unused {0}. The first reset makes the used numbers inactive, and
    // the second puts them in front of the 0.
    gen.reset();
    gen.reset();
    EXPECT_EQ(gen.getUnusedList(), (Numbers{2, 1, 3, 0}));
    EXPECT_EQ(gen.usedSize() + gen.inactiveSize(), 0u);
}

TEST_F(BlockNumberGeneratorTest, ReactivatedNumbersPrecedeTheNewOnes) {
    trelkin::BlockNumberGenerator gen(mgr.get(), varK);
    for (unsigned i = 0; i < 3; ++i) gen.nextNumber();
    gen.reset();
    gen.freeNumber(1);
    gen.nextNumber();
    // The unused list is empty here, so 3 is made although 0 and 2 lie inactive. Used is then {1,
    // 3}.
    gen.nextNumber();
    gen.reactivateInactive();
    EXPECT_EQ(gen.getUsedList(), (Numbers{0, 2, 1, 3}));
    EXPECT_TRUE(gen.getInactiveList().empty());
}

TEST_F(BlockNumberGeneratorTest, FreeInactiveTakesTheFrontAndFailsWhenEmpty) {
    trelkin::BlockNumberGenerator gen(mgr.get(), varK);
    EXPECT_THROW(gen.freeInactive(), trelkin::ListEmptyException);
    gen.nextNumber();
    gen.nextNumber();
    gen.reset();
    EXPECT_EQ(gen.freeInactive(), 0u);
    EXPECT_EQ(gen.getUnusedList(), (Numbers{0}));
    EXPECT_EQ(gen.getInactiveList(), (Numbers{1}));
}

TEST_F(BlockNumberGeneratorTest, StatusListsTheThreeLists) {
    trelkin::BlockNumberGenerator gen(mgr.get(), varK);
    for (unsigned i = 0; i < 3; ++i) gen.nextNumber();
    gen.reset();
    // Leaves 2 as the one free number, so the next two calls give 2 and 3 while 0 and 1 stay
    // inactive.
    gen.freeNumber(2);
    gen.nextNumber();
    gen.nextNumber();
    testing::internal::CaptureStdout();
    gen.status();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[STATUS] used: 2 3 \n[STATUS] inactive: 0 1 \n[STATUS] unused: \n");
}

TEST_F(BlockNumberGeneratorTest, CubesOfNumbersFromTheGenerator) {
    trelkin::BlockNumberGenerator gen(mgr.get(), varK);
    EXPECT_EQ(gen.makeNumberBDD(5), varK[0] & ~varK[1] & varK[2]);
    // Building the cube of 5 took no number, so the first one handed out is still 0.
    EXPECT_EQ(gen.getNextNumberBDD(), ~varK[0] & ~varK[1] & ~varK[2]);
    EXPECT_EQ(gen.getNextNumberBDD(), varK[0] & ~varK[1] & ~varK[2]);
    // Cached and built cubes are the same diagrams.
    EXPECT_EQ(gen.makeNumberBDD(1), varK[0] & ~varK[1] & ~varK[2]);
    EXPECT_EQ(gen.makeNumberBDD(7), varK[0] & varK[1] & varK[2]);
}

// The statement runs in a child process, so the exit does not end the test run. Before the last
// call 2 is used and 0 and 1 are inactive, so 7 is in neither list.
TEST_F(BlockNumberGeneratorTest, FreeingANumberNotInUseEndsTheProcess) {
    EXPECT_EXIT(
        {
            trelkin::BlockNumberGenerator gen(mgr.get(), varK);
            gen.nextNumber();
            gen.nextNumber();
            gen.reset();
            gen.nextNumber();
            gen.freeNumber(7);
        },
        testing::ExitedWithCode(255), "^\\[WARNING\\] Number 7 not used\\. It can't be freed\\.\n$");
}

}  // namespace
