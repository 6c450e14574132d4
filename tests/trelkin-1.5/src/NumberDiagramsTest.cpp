// Numbers on variable vectors: cubes, reading a number back from a path,
// the exchange of variable vectors, minterm selection and the check of
// variable roles.

#include "trelkin-1.5/src/NumberDiagrams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace trelkin::internal;

class NumberDiagramsTest : public testing::Test {
protected:
    NumberDiagramsTest() : mgr(std::make_unique<Cudd>(0, 0, 256, 4096, 0)) {
        for (int i = 0; i < 6; ++i) v.push_back(mgr->bddVar(i));
    }

    // The order of the indices matters: the variable at position i of the result stands for bit i
    // of a number.
    std::vector<BDD> vars(std::initializer_list<int> indices) const {
        std::vector<BDD> result;
        for (int i : indices) result.push_back(v[std::size_t(i)]);
        return result;
    }

    // Declared before v so that it is destroyed after it: the BDD handles must release their nodes
    // while the manager still exists.
    std::unique_ptr<Cudd> mgr;
    std::vector<BDD> v;
};

TEST_F(NumberDiagramsTest, CubesPutBitIOnPositionI) {
    EXPECT_EQ(makeNumberBDD(mgr.get(), 5, vars({0, 1, 2})), v[0] & ~v[1] & v[2]);
    // Bits follow the vector and not the variable index: 6 is 110 in binary, so bit 0 makes v4
    // negative while bits 1 and 2 make v2 and v0 positive.
    EXPECT_EQ(makeNumberBDD(mgr.get(), 6, vars({4, 2, 0})), ~v[4] & v[2] & v[0]);
    EXPECT_TRUE(makeNumberBDD(mgr.get(), 0, {}).IsOne());
}

// A precondition, checked by an assertion where assertions are compiled in.
#ifndef NDEBUG
TEST_F(NumberDiagramsTest, ANumberTooWideForItsVariablesIsRefused) {
    // Three variables hold numbers up to 7. The low three bits of 8 are all zero, and a 1 is left
    // over.
    EXPECT_DEATH(makeNumberBDD(mgr.get(), 8, vars({0, 1, 2})), "nr == 0");
}
#endif

TEST_F(NumberDiagramsTest, NumbersAreReadFromThePathThatPrefersOnes) {
    const std::vector<BDD> bits = vars({0, 1, 2});
    const BDD six = makeNumberBDD(mgr.get(), 6, bits);
    const BDD one = makeNumberBDD(mgr.get(), 1, bits);
    EXPECT_EQ(makeNumberFromADD(mgr.get(), six.Add(), bits), 6u);
    EXPECT_EQ(makeNumberFromBDD(mgr.get(), six, bits), 6u);
    // Bit 0 on top: the 1-branch there leads to 1; bit 2 on top: to 6.
    EXPECT_EQ(makeNumberFromADD(mgr.get(), (one | six).Add(), bits), 1u);
    EXPECT_EQ(makeNumberFromBDD(mgr.get(), one | six, bits), 1u);
    // Entry i names the variable that moves to level i, so v2 comes on top, then v1, then v0. The
    // order stays in force for the rest of the test.
    int bit2OnTop[] = {2, 1, 0, 3, 4, 5};
    mgr->ShuffleHeap(bit2OnTop);
    EXPECT_EQ(makeNumberFromADD(mgr.get(), (one | six).Add(), bits), 6u);
    EXPECT_EQ(makeNumberFromBDD(mgr.get(), one | six, bits), 6u);
    // A variable that is not on the path gives a 0 bit.
    EXPECT_EQ(makeNumberFromBDD(mgr.get(), v[0] & v[2], bits), 5u);
    // With v2 at 0, v1 is tested next and its 1-branch already satisfies the function, so v0 is
    // not on the path and the result is 2. With v0 above v1 it would be 1.
    EXPECT_EQ(makeNumberFromBDD(mgr.get(), ~v[2] & (v[0] | v[1]), bits), 2u);
}

TEST_F(NumberDiagramsTest, RenamingExchangesTheVectorsBothWays) {
    EXPECT_EQ(renameVariables(mgr.get(), vars({0}), vars({1}), v[0] & ~v[1]), v[1] & ~v[0]);
    const BDD f = (v[0] & v[3]) | (~v[1] & v[4]) | v[5];
    // v5 is in neither vector and keeps its place.
    EXPECT_EQ(renameVariables(mgr.get(), vars({0, 1}), vars({3, 4}), f), (v[3] & v[0]) | (~v[4] & v[1]) | v[5]);
    // Both variables occur in the diagram, so a one-way replacement of v0 by v2 would give 3 * v2;
    // the exchange keeps the two terms apart.
    const ADD g = v[0].Add() * mgr->constant(2.0) + v[2].Add();
    EXPECT_EQ(renameVariables(mgr.get(), vars({0}), vars({2}), g), v[2].Add() * mgr->constant(2.0) + v[0].Add());
}

TEST_F(NumberDiagramsTest, RotatingMovesEachVectorOntoTheNext) {
    // 0 and 1 become 2 and 3, those become 4 and 5, and those 0 and 1.
    const BDD f = (v[0] & ~v[3]) | (v[4] & v[1]);
    // Traced per variable: v0 goes to v2, v3 to v5, v4 to v0 and v1 to v3. All moves happen at
    // once, so the v0 that comes from v4 is not moved on to v2.
    EXPECT_EQ(rotateVariables(mgr.get(), vars({0, 1}), vars({2, 3}), vars({4, 5}), f), (v[2] & ~v[5]) | (v[0] & v[3]));
    const ADD g = v[1].Add() * mgr->constant(3.0) + v[5].Add();
    EXPECT_EQ(rotateVariables(mgr.get(), vars({0, 1}), vars({2, 3}), vars({4, 5}), g),
              v[3].Add() * mgr->constant(3.0) + v[1].Add());
}

TEST_F(NumberDiagramsTest, SelectedMintermsPreferOnesAndMeetTheSet) {
    const BDD cube = v[0] & v[1] & v[2];
    EXPECT_EQ(selectMinterm(mgr.get(), v[0] | v[1], cube), v[0] & v[1] & v[2]);
    // v0 is forced to 0; v1 then takes the preferred 1, which leaves only 0 for v2.
    EXPECT_EQ(selectMinterm(mgr.get(), ~v[0] & (v[1] ^ v[2]), cube), ~v[0] & v[1] & ~v[2]);
    // v3 restricts the set but is not in the cube, so it does not appear in the result; the
    // minterm still meets the set where v3 is 1.
    EXPECT_EQ(selectMinterm(mgr.get(), ~v[1] & v[3], cube), v[0] & ~v[1] & v[2]);
    EXPECT_TRUE(selectMinterm(mgr.get(), v[4], mgr->bddOne()).IsOne());
}

TEST_F(NumberDiagramsTest, VariableRolesAreChecked) {
    // The table is indexed by variable index. Entry 5 keeps its default type, which the check
    // rejects as well.
    trelkin::VarInfoTable table(6);
    table[0].type = trelkin::VAR_PRESENT;
    table[1].type = trelkin::VAR_NEXT;
    table[2].type = trelkin::VAR_ACTION;
    table[3].type = trelkin::VAR_AUX;
    table[4].type = trelkin::VAR_BLOCKNUM;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(checkBDDVariables((v[0] & v[1]) | ~v[2], table));
    EXPECT_TRUE(checkBDDVariables(mgr->bddOne(), table));
    // The diagram depends on v0, v1 and v3, but only index 3 is reported. The capture spans all
    // five calls, so the exact comparison below also shows that the accepted diagrams write
    // nothing.
    EXPECT_FALSE(checkBDDVariables(v[0] & (v[1] | v[3]), table));
    EXPECT_FALSE(checkBDDVariables(v[4], table));
    EXPECT_FALSE(checkBDDVariables(v[5], table));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ERROR] Variable of invalid type found (index = 3)\n"
              "[ERROR] Variable of invalid type found (index = 4)\n"
              "[ERROR] Variable of invalid type found (index = 5)\n");
}

}  // namespace
