// Transitions grouped by dense source: which end is numbered when, list order
// and the sorting of Markovian lists.

#include "drovak/imc_output/TransitionMaps.h"

#include "TestChain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace imc_output;

namespace {

// "target:rate" or "target:action" per entry.
std::string listText(const std::vector<StateRatePair>& list) {
    std::string text;
    // std::to_string prints six decimals, so a rate of 4e-7 reads as 0.000000 in this text.
    for (const auto& p : list) text += p.state.get_str() + ":" + std::to_string(p.rate) + " ";
    return text;
}
std::string listText(const std::vector<StateActionPair>& list) {
    std::string text;
    for (const auto& p : list) text += p.state.get_str() + ":a" + p.action.get_str() + " ";
    return text;
}

TEST(TransitionMapsTest, MarkovianTransitionsNumberSourceThenTarget) {
    const auto chain = drovaktest::makeMixedChain();
    BigToSmallRangeMap numbers;
    const MarkovianTransitionListMap map = getMarkovianTransitionsMap(*chain, numbers);
    // 1 -> 2, 1 -> 3, 2 -> 0: states 1, 2, 3, 0 get 0, 1, 2, 3.
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(listText(map.at(0)), "1:0.500000 2:0.000000 ");
    // The exact rate is compared here because the text above cannot tell it from 0.
    EXPECT_EQ(map.at(0)[1].rate, 4e-7);
    EXPECT_EQ(listText(map.at(1)), "3:3.000000 ");
    // get returns a known state's number and gives a new state the next free one. State 6 gets 4,
    // so building the map numbered just the four states on its transitions.
    EXPECT_EQ(numbers.get(0), 3);
    EXPECT_EQ(numbers.get(6), 4);
}

TEST(TransitionMapsTest, ActionTransitionsAreNumberedBeforeMarkovianOnes) {
    const auto chain = drovaktest::makeMixedChain();
    BigToSmallRangeMap numbers;
    // State 3 takes 0 up front, so the map has to build on numbers already given.
    EXPECT_EQ(numbers.get(3), 0);
    const TransitionListMap map = getTransitionsMap(*chain, numbers);
    // 0 -1-> 1, 0 -0-> 2, 1 -2-> 3 number 0, 1 and 2 after 3.
    ASSERT_EQ(map.size(), 3u);
    // An entry holds the Markovian list first and the action list second. State 0 (dense 1) has
    // action transitions alone, so its first list is empty; state 3 (dense 0) has no outgoing
    // transitions and gets no entry.
    EXPECT_EQ(listText(map.at(1).first), "");
    EXPECT_EQ(listText(map.at(1).second), "2:a1 3:a0 ");
    EXPECT_EQ(listText(map.at(2).first), "3:0.500000 0:0.000000 ");
    EXPECT_EQ(listText(map.at(2).second), "0:a2 ");
    EXPECT_EQ(listText(map.at(3).first), "1:3.000000 ");
    EXPECT_EQ(listText(map.at(3).second), "");

    // With fresh numbers the states 0 to 3 are met in ascending order and keep their values. State
    // 2 has just a Markovian transition, so it is no source here.
    BigToSmallRangeMap actionNumbers;
    const ActionTransitionListMap actions = getActionTransitionsMap(*chain, actionNumbers);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(listText(actions.at(0)), "1:a1 2:a0 ");
    EXPECT_EQ(listText(actions.at(1)), "3:a2 ");
}

TEST(TransitionMapsTest, SortingOrdersEachListByDenseTarget) {
    drovaktest::TestChain chain(4);
    chain.addMarkovianTransition(0, 1, 0.25);
    chain.addMarkovianTransition(0, 2, 0.75);
    chain.addMarkovianTransition(3, 1, 1.0);
    BigToSmallRangeMap numbers;
    numbers.get(2);
    numbers.get(3);
    MarkovianTransitionListMap map = getMarkovianTransitionsMap(chain, numbers);
    // 0 -> 1 numbers 0 and 1 after 2 and 3; within source 0 the targets come
    // in the order 1 (dense 3), 2 (dense 0).
    EXPECT_EQ(listText(map.at(2)), "3:0.250000 0:0.750000 ");
    // The lists are sorted in place, and each rate moves with its target.
    sortTransitionsInMarkovianTransitionListMap(map);
    EXPECT_EQ(listText(map.at(2)), "0:0.750000 3:0.250000 ");
    EXPECT_EQ(listText(map.at(1)), "3:1.000000 ");
}

}  // namespace
