// Every shipped example of the simulator, run by the program: each
// property's estimate lies close to its exact probability, worked out here
// in closed form and stated in the example's property file.

#include "TestFolder.h"
#include "TorvelRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace torveltest;

struct Example {
    const char* model;
    const char* properties;
    std::vector<double> exact;  // in file order
};

// The machine breaks down at rate 1; the heater warms up for 2 hours with
// ignition faults at rate 0.5 and overheats at rate 0.25 afterwards; the
// cooling system runs two pumps one after the other, each failing at rate
// 0.5.
const Example kExamples[] = {
    {"machine.xml", "machine-props.xml", {1.0 - std::exp(-1.0)}},
    {"heater.xml", "heater-props.xml", {std::exp(-0.5 * 2), 1.0 - std::exp(-0.5 * 2) * std::exp(-0.25 * 3)}},
    {"cooling-system.xml",
     "cooling-system-props.xml",
     {1.0 - std::exp(-0.5 * 4) * (1.0 + 0.5 * 4), 1.0 - std::exp(-0.5 * 1), 1.0 - std::exp(-0.5 * 2)}},
};

std::string readExample(const std::string& name) {
    std::ifstream in(example(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ExamplesTest, EveryExampleIsChecked) {
    std::set<std::string> listed;
    for (const Example& e : kExamples) {
        listed.insert(e.model);
        listed.insert(e.properties);
    }
    std::set<std::string> shipped;
    for (const auto& entry : std::filesystem::directory_iterator(examples())) {
        shipped.insert(entry.path().filename().string());
    }
    EXPECT_EQ(shipped, listed);
}

TEST(ExamplesTest, EstimatesLieCloseToTheExactProbabilities) {
    const TestFolder folder;
    const unsigned int traces = 4000;
    for (const Example& e : kExamples) {
        SCOPED_TRACE(e.properties);
        const std::string stated = readExample(e.properties);
        const ProgramRun run = runTorvel({"-n", std::to_string(traces), "-s", "11", "-t", "2", "-l", "error",
                                          example(e.model), example(e.properties)},
                                         folder.directory());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        const auto found = intervals(run.out);
        ASSERT_EQ(found.size(), e.exact.size()) << run.out;
        for (std::size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(i);
            const double p = e.exact[i];
            // The file states the value the test checks against.
            char text[32];
            std::snprintf(text, sizeof text, "%.6f", p);
            EXPECT_TRUE(contains(stated, text)) << text;
            // A fixed number of traces gives the observed ratio alone, within
            // 4.5 standard deviations of the exact value.
            EXPECT_EQ(found[i].first, found[i].second);
            EXPECT_NEAR(found[i].first, p, 4.5 * std::sqrt(p * (1.0 - p) / traces));
        }
    }
}

}  // namespace
