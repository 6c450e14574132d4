// The initial-state and label sections shared by the MRMC and intermediate
// files.

#include "drovak/imc_output/ChainSections.h"

#include "TestChain.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace imc_output;

namespace {

// States 2, 5 and 6 take the numbers 0, 1 and 2 whatever order they were added in, and the file
// shows each number plus one. State 1 has only a rate, so it is not written and gets the next
// number, 3, when first asked for.
TEST(ChainSectionsTest, InitialStatesAreNumberedFirstInAscendingOrder) {
    drovaktest::TestChain chain(8);
    chain.addInitialState(6);
    chain.addInitialState(2);
    chain.addInitialState(5);
    chain.addMarkovianTransition(1, 6, 1.0);
    BigToSmallRangeMap numbers;
    std::ostringstream out;
    writeInitialStatesOutput(chain, out, numbers);
    EXPECT_EQ(out.str(), "INITIAL_STATES\n1\n2\n3\n");
    EXPECT_EQ(numbers.get(6), 2);
    EXPECT_EQ(numbers.get(1), 3);
}

TEST(ChainSectionsTest, LabelLinesFollowTheOccurringLabels) {
    drovaktest::TestChain chain(8, 4);
    chain.attachLabelToState(0, 4);
    chain.attachLabelToState(0, 1);
    chain.attachLabelToState(1, 1);
    // Label 2 has no name and no state, label 3 a name and no state.
    const LabelNames names{{0, "up"}, {1, "down"}, {3, "spare"}, {7, "other"}};

    BigToSmallRangeMap numbers;
    EXPECT_EQ(numbers.get(4), 0);
    std::ostringstream declared;
    writeLabOutput(chain, declared, numbers, names, true);
    EXPECT_EQ(declared.str(), "#DECLARATION\nup down spare \n#END\n1 up\n2 up down\n");

    std::ostringstream plain;
    writeLabOutput(chain, plain, numbers, names, false);
    EXPECT_EQ(plain.str(), "1 up\n2 up down\n");

    drovaktest::TestChain unlabelled(2);
    std::ostringstream empty;
    writeLabOutput(unlabelled, empty, numbers, {}, true);
    EXPECT_EQ(empty.str(), "#DECLARATION\n\n#END\n");
}

}  // namespace
