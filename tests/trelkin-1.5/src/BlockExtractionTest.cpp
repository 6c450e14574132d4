// Extraction of the blocks of a partition diagram: every number with
// exactly its states, in the order of the depth-first walk.

#include "trelkin-1.5/src/BlockExtraction.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Block {
    unsigned number;
    BDD states;
};

class BlockExtractionTest : public testing::Test {
protected:
    // State bits s1 s0 on top, block-number bits k1 k0 below.
    BlockExtractionTest() : mgr(std::make_unique<Cudd>(0, 0, 256, 4096, 0)), table(4) {
        s1 = mgr->bddVar(0);
        s0 = mgr->bddVar(1);
        k1 = mgr->bddVar(2);
        k0 = mgr->bddVar(3);
        table[0].type = table[1].type = trelkin::VAR_PRESENT;
        table[2].type = table[3].type = trelkin::VAR_BLOCKNUM;
    }

    BDD state(unsigned s) const { return (s & 1 ? s0 : !s0) & (s & 2 ? s1 : !s1); }
    BDD number(unsigned k) const { return (k & 1 ? k0 : !k0) & (k & 2 ? k1 : !k1); }

    std::vector<Block> extract(const BDD& partition) const {
        const ADD P = partition.Add();
        trelkin::NodeSet visited;
        trelkin::NumberNodes numbers;
        trelkin::findNumbers(mgr.get(), P.getNode(), table, {k0, k1}, visited, numbers);
        visited.clear();
        trelkin::ParentMap parents;
        trelkin::computeInvBDD(P.getNode(), parents, table, visited);
        std::vector<Block> blocks;
        for (const auto& n : numbers) {
            trelkin::NodeSet ancestors;
            trelkin::markReachableNodes(n.first, ancestors, parents);
            trelkin::NodeBddMap memo;
            memo.emplace(n.first, mgr->bddOne());
            blocks.push_back({n.second, trelkin::buildNewBDD(mgr.get(), P.getNode(), ancestors, memo)});
        }
        return blocks;
    }

    std::unique_ptr<Cudd> mgr;
    trelkin::VarInfoTable table;
    BDD s1, s0, k1, k0;
};

TEST_F(BlockExtractionTest, EveryNumberComesWithExactlyItsStates) {
    // {s0, s1} -> 0, {s2} -> 1; s3 in no block.
    const BDD partition = ((state(0) | state(1)) & number(0)) | (state(2) & number(1));
    const std::vector<Block> blocks = extract(partition);
    ASSERT_EQ(blocks.size(), 2u);
    // The walk takes else-children first: s1 = 0 (states 0, 1) comes first.
    EXPECT_EQ(blocks[0].number, 0u);
    EXPECT_EQ(blocks[0].states, state(0) | state(1));
    EXPECT_EQ(blocks[1].number, 1u);
    EXPECT_EQ(blocks[1].states, state(2));
}

TEST_F(BlockExtractionTest, BlocksSharingSubdiagramsAndASingleBlock) {
    // {s0, s3} -> 2 and {s1, s2} -> 3: the number nodes are reached along
    // crossing paths.
    const BDD partition = ((state(0) | state(3)) & number(2)) | ((state(1) | state(2)) & number(3));
    const std::vector<Block> blocks = extract(partition);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].number, 2u);
    EXPECT_EQ(blocks[0].states, state(0) | state(3));
    EXPECT_EQ(blocks[1].number, 3u);
    EXPECT_EQ(blocks[1].states, state(1) | state(2));

    // One block of every encoding: the number cube is the root.
    const std::vector<Block> single = extract(number(1));
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].number, 1u);
    EXPECT_TRUE(single[0].states.IsOne());
    EXPECT_TRUE(extract(mgr->bddZero()).empty());
}

}  // namespace
