// Every shipped example of the converter, converted by the program: the
// chains of its MRMC files, read back, give the exact probabilities of their
// properties. The probability that a goal label is reached by time t is
// worked out by uniformisation with the goal states made absorbing, as MRMC
// does for an until whose left operand is tt, and compared with the closed
// form for the model.

#include "OutputFiles.h"
#include "ProgramRun.h"
#include "Uniformisation.h"

#include <boost/filesystem.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using drovaktest::ProgramRun;
using drovaktest::TempFolder;
using drovaktest::readFile;
using drovaktest::runDrovak;

namespace fs = boost::filesystem;

namespace {

struct Property {
    unsigned key;
    double time;
    std::set<std::string> goalLabels;  // simple labels, any of them
    double probability;
};

// 1 - e^(-rate t): an element with this rate has failed by time t.
double failed(double rate, double t) { return 1.0 - std::exp(-rate * t); }

// cooling = OR(pump, AND(valve_a, valve_b), PAND(mains, battery)); the
// three inputs share no event, so they fail independently.
std::vector<Property> coolingProperties() {
    const double pump = 0.002, valve = 0.01, mains = 0.005, battery = 0.02, t = 100.0;
    const double valves = failed(valve, t) * failed(valve, t);
    // The mains fail at some s <= t and the battery in (s, t].
    const double power = mains / (mains + battery) * failed(mains + battery, t) -
                         std::exp(-battery * t) * failed(mains, t);
    return {
        {1, t, {"cooling_failed"}, 1.0 - (1.0 - failed(pump, t)) * (1.0 - valves) * (1.0 - power)},
        {2, t, {"valves_stuck"}, valves},
        {3, t, {"pump_failed", "power_lost"}, 1.0 - (1.0 - failed(pump, t)) * (1.0 - power)},
    };
}

// ok -wear-> worn, worn -repair-> ok, worn -break-> broken.
std::vector<Property> degradingUnitProperties() {
    const double wear = 0.02, repair = 0.5, breakdown = 0.05, t = 100.0;
    // The time to breakdown is of phase type over ok and worn; its survival
    // function is (r2 e^(r1 t) - r1 e^(r2 t)) / (r2 - r1) with r1, r2 the
    // roots of r^2 + (wear + repair + breakdown) r + wear breakdown.
    const double b = wear + repair + breakdown, c = wear * breakdown;
    const double r1 = (-b + std::sqrt(b * b - 4 * c)) / 2, r2 = (-b - std::sqrt(b * b - 4 * c)) / 2;
    const double survival = (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
    return {
        {1, t, {"failed"}, 1.0 - survival},
        // Repairs do not matter until the unit first wears.
        {2, t, {"degraded"}, failed(wear, t)},
    };
}

const std::map<std::string, std::function<std::vector<Property>()>> kExamples{
    {"cooling", coolingProperties},
    {"degrading-unit", degradingUnitProperties},
};

std::string examplesDir() { return std::string(EXAMPLES_DIR) + "/drovak"; }

// The chain of one set of MRMC files, states numbered from 0.
struct MrmcChain {
    std::vector<std::vector<double>> rates;
    std::vector<std::set<std::string>> labels;
    std::vector<unsigned> initial;
};

MrmcChain readMrmc(const std::string& base) {
    MrmcChain chain;
    std::istringstream tra(readFile(base + ".tra"));
    std::string word;
    std::size_t states = 0, transitions = 0;
    tra >> word >> states;
    EXPECT_EQ(word, "STATES");
    tra >> word >> transitions;
    EXPECT_EQ(word, "TRANSITIONS");
    chain.rates.assign(states, std::vector<double>(states, 0.0));
    chain.labels.resize(states);
    std::size_t source, target, read = 0;
    double rate;
    while (tra >> source >> target >> rate) {
        EXPECT_TRUE(source >= 1 && source <= states && target >= 1 && target <= states) << source << " " << target;
        if (source < 1 || source > states || target < 1 || target > states) return chain;
        chain.rates[source - 1][target - 1] += rate;
        ++read;
    }
    EXPECT_EQ(read, transitions);

    std::istringstream lab(readFile(base + ".lab"));
    std::string line;
    while (std::getline(lab, line) && line != "#END") {
    }
    while (std::getline(lab, line)) {
        std::istringstream fields(line);
        std::size_t state = 0;
        fields >> state;
        EXPECT_TRUE(state >= 1 && state <= states) << line;
        if (state < 1 || state > states) continue;
        for (std::string name; fields >> name;) chain.labels[state - 1].insert(name);
    }

    std::istringstream init(readFile(base + ".init"));
    init >> word;
    EXPECT_EQ(word, "INITIAL_STATES");
    for (std::size_t state; init >> state;) {
        EXPECT_TRUE(state >= 1 && state <= states) << state;
        if (state >= 1 && state <= states) chain.initial.push_back(unsigned(state - 1));
    }
    return chain;
}

// The probability of reaching a state with one of the labels by time t,
// starting from the initial states with equal weights.
double reachProbability(MrmcChain chain, const std::set<std::string>& goalLabels, double t) {
    std::vector<bool> goal(chain.rates.size(), false);
    for (std::size_t s = 0; s < goal.size(); ++s) {
        for (const std::string& label : goalLabels) goal[s] = goal[s] || chain.labels[s].count(label) > 0;
        if (goal[s]) std::fill(chain.rates[s].begin(), chain.rates[s].end(), 0.0);
    }
    std::vector<double> start(chain.rates.size(), 0.0);
    for (const unsigned s : chain.initial) start[s] += 1.0 / double(chain.initial.size());
    const std::vector<double> at = testsupport::transientDistribution(chain.rates, start, t);
    double probability = 0.0;
    for (std::size_t s = 0; s < at.size(); ++s) {
        if (goal[s]) probability += at[s];
    }
    return probability;
}

TEST(ExamplesTest, EveryExampleHasItsExactProbabilities) {
    std::set<std::string> shipped;
    for (fs::directory_iterator it(examplesDir()), end; it != end; ++it) {
        if (fs::is_directory(it->path())) shipped.insert(it->path().filename().string());
    }
    std::set<std::string> known;
    for (const auto& example : kExamples) known.insert(example.first);
    EXPECT_EQ(shipped, known);
}

TEST(ExamplesTest, MrmcFilesOfEveryExample) {
    for (const auto& example : kExamples) {
        SCOPED_TRACE(example.first);
        // The example is converted in a copy, as the run script does.
        TempFolder scratch;
        const std::string job = scratch.file(example.first);
        fs::create_directory(job);
        for (fs::directory_iterator it(examplesDir() + "/" + example.first), end; it != end; ++it) {
            fs::copy_file(it->path(), job + "/" + it->path().filename().string());
        }
        const std::vector<Property> properties = example.second();
        std::vector<std::string> arguments{"-d", example.first};
        for (const Property& property : properties) {
            arguments.insert(arguments.end(), {"-p", std::to_string(property.key)});
        }
        const ProgramRun run = runDrovak(arguments, scratch.path());
        ASSERT_EQ(run.exitCode, 0) << run.err;

        const std::string results = readFile(job + "/property_checking_conversion_result.txt");
        for (const Property& property : properties) {
            SCOPED_TRACE(property.key);
            const std::string base = "rudiz2uve_" + std::to_string(property.key);
            EXPECT_NE(results.find("\n" + std::to_string(property.key) + ",0,mrmc," + base + "\n"), std::string::npos)
                << results;
            const double probability = reachProbability(readMrmc(job + "/" + base), property.goalLabels, property.time);
            EXPECT_NEAR(probability, property.probability, 1e-9);
        }
    }
}

}  // namespace
