// The report of a property whose conversion an unexpected exception stopped:
// running out of memory is said as such, everything else by its text.

#include "drovak/Converter.h"

#include "trelkin-1.5/src/ParseError.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace {

std::string reportOf(unsigned property, const std::function<void()>& fail) {
    try {
        fail();
    } catch (...) {
        return drovak::stoppedConversionText(property);
    }
    return "(nothing raised)";
}

TEST(StoppedConversionTest, NamesThePropertyAndTheCause) {
    const struct {
        std::function<void()> fail;
        const char* report;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "Error: the conversion of property 1 ran out of memory"},
        {[] { throw std::runtime_error("Out of memory."); },
         "Error: the conversion of property 1 stopped: Out of memory."},
        {[] { throw std::invalid_argument("bad"); }, "Error: the conversion of property 1 stopped: bad"},
        {[] { throw trelkin::ParseError("[ERROR] broken dump"); },
         "Error: the conversion of property 1 stopped: [ERROR] broken dump"},
        {[] { throw 42; }, "Error: the conversion of property 1 stopped: unknown error"},
    };
    testing::internal::CaptureStderr();  // a ParseError writes itself there
    for (const auto& c : cases) EXPECT_EQ(reportOf(1, c.fail), c.report);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(reportOf(17, [] { throw std::bad_alloc(); }), "Error: the conversion of property 17 ran out of memory");
}

}  // namespace
