/*
 * Follows the port id counter through a run of successful and refused creations. Successful ones
 * take consecutive ids whatever the kind of port, and refused ones take none. The test depends on
 * being the first to create a port in its process.
 */
#include "torvel/datastructures/zarn/syntax/ZarnPartsConstructor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace torvel;

namespace {

// The counter is process-wide: this executable must create no other port.
TEST(PortIdCounterTest, CountsFromTenOverAllPortKinds) {
    // Read before the first creation, since the ids expected below all count on from this value.
    EXPECT_EQ(ZarnPartsConstructor::portIdCounter, 10u);

    const std::unique_ptr<ZarnPort> event(ZarnPartsConstructor::createEventPort("a", PortIn, false));
    // A refused creation must leave the counter alone. Event port a has id 10, and after two
    // refusals error port d still gets 11.
    EXPECT_THROW(ZarnPartsConstructor::createErrorPort("b", PortOut, false, DistributionPoisson, 0.0),
                 std::invalid_argument);
    EXPECT_THROW(ZarnPartsConstructor::createDataPort("c", PortIn, static_cast<ZarnDataTypeTag>(8), nullptr,
                                                      PortTagNone),
                 std::invalid_argument);
    const std::unique_ptr<ZarnPort> error(
        ZarnPartsConstructor::createErrorPort("d", PortOut, false, DistributionPoisson, 0.5));
    const std::unique_ptr<ZarnPort> data(
        ZarnPartsConstructor::createDataPort("e", PortIn, ZarnEnumTag, nullptr, PortTagNone));
    // The template form names the data type as a type instead of a tag and draws from the same
    // counter.
    const std::unique_ptr<ZarnPort> typed(
        ZarnPartsConstructor::createDataPort<ZarnClock>("f", PortIn, nullptr, PortTagNone));
    const std::unique_ptr<ZarnPort> plainError(ZarnPartsConstructor::createErrorPort("g", PortIn, true));

    EXPECT_EQ(event->id, 10u);
    EXPECT_EQ(error->id, 11u);
    EXPECT_EQ(data->id, 12u);
    EXPECT_EQ(typed->id, 13u);
    EXPECT_EQ(plainError->id, 14u);
    // Five ports were created with ids 10 to 14, so 15 is next.
    EXPECT_EQ(ZarnPartsConstructor::portIdCounter, 15u);
}

}  // namespace
