// The converter end to end on fault trees of growing size: each run writes
// a fault tree, its rates file and a record file into a scratch folder and
// converts its properties to MRMC files in process, as the program does
// (progress on standard output discarded). The families:
// - an OR of k pairs, each an AND of two events with the rates 0.002 and
//   0.005 (the pairs alike), and with distinct rates throughout (4^k
//   states that no minimisation can merge);
// - the same with PAND pairs (the first event must fail before the second);
// - an OR of three AND gates of m events each, the events of gate g with
//   the rate 0.001 (g + 1);
// - an OR of n events with the rate 0.001.
// Every run checks the probability that the written chain gives to the
// top event by time 100 against the tree's closed form, and reports the
// states and transitions written. The OR of three ANDs also runs with two
// properties over the same labels (times 100 and 1000), which share their
// minimised chain.
//
// peak_rss_MB is the peak resident memory of the process so far; run one
// case per process (--benchmark_filter) to read it for that case. The
// larger cases run only with --large.

#include "Uniformisation.h"
#include "LargeCases.h"

#include "drovak/Converter.h"

#include <benchmark/benchmark.h>

#include <boost/filesystem.hpp>

#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

namespace {

namespace fs = boost::filesystem;

const double kTime = 100.0;
const double kPairFirst = 0.002, kPairSecond = 0.005, kAndRate = 0.001, kOrRate = 0.001;

double failed(double rate, double t) { return 1.0 - std::exp(-rate * t); }

// A fault tree as the files the converter reads.
struct FaultTree {
    std::string xml;    // the elements below the top OR gate "system"
    std::string rates;  // the rates file
    std::function<double(double)> unreliability;

    void event(const std::string& name, double rate) {
        xml += "<event name=\"" + name + "\"/>";
        std::ostringstream line;
        line.precision(17);
        line << name << ": " << rate << "\n";
        rates += line.str();
    }
};

FaultTree pairs(unsigned k, const char* gateType) {
    FaultTree tree;
    for (unsigned i = 0; i < k; ++i) {
        tree.xml += "<gate name=\"g" + std::to_string(i) + "\" type=\"" + gateType + "\">";
        tree.event("a" + std::to_string(i), kPairFirst);
        tree.event("b" + std::to_string(i), kPairSecond);
        tree.xml += "</gate>";
    }
    const bool ordered = std::strcmp(gateType, "PAND") == 0;
    tree.unreliability = [k, ordered](double t) {
        // The second event fails by t, the first before it (PAND) or by t.
        const double pair = ordered ? failed(kPairSecond, t) - kPairSecond / (kPairFirst + kPairSecond) *
                                                                   failed(kPairFirst + kPairSecond, t)
                                    : failed(kPairFirst, t) * failed(kPairSecond, t);
        return 1.0 - std::pow(1.0 - pair, double(k));
    };
    return tree;
}

// Pair i of 0.001 (2i + 1) and 0.001 (2i + 2): no two states alike.
FaultTree distinctAndPairs(unsigned k) {
    FaultTree tree;
    for (unsigned i = 0; i < k; ++i) {
        tree.xml += "<gate name=\"g" + std::to_string(i) + "\" type=\"AND\">";
        tree.event("a" + std::to_string(i), 0.001 * (2 * i + 1));
        tree.event("b" + std::to_string(i), 0.001 * (2 * i + 2));
        tree.xml += "</gate>";
    }
    tree.unreliability = [k](double t) {
        double up = 1.0;
        for (unsigned i = 0; i < k; ++i) up *= 1.0 - failed(0.001 * (2 * i + 1), t) * failed(0.001 * (2 * i + 2), t);
        return 1.0 - up;
    };
    return tree;
}

FaultTree threeAnds(unsigned m) {
    FaultTree tree;
    for (unsigned g = 0; g < 3; ++g) {
        tree.xml += "<gate name=\"g" + std::to_string(g) + "\" type=\"AND\">";
        for (unsigned i = 0; i < m; ++i) {
            tree.event("e" + std::to_string(g) + "_" + std::to_string(i), kAndRate * (g + 1));
        }
        tree.xml += "</gate>";
    }
    tree.unreliability = [m](double t) {
        double up = 1.0;
        for (unsigned g = 0; g < 3; ++g) up *= 1.0 - std::pow(failed(kAndRate * (g + 1), t), double(m));
        return 1.0 - up;
    };
    return tree;
}

FaultTree events(unsigned n) {
    FaultTree tree;
    for (unsigned i = 0; i < n; ++i) tree.event("e" + std::to_string(i), kOrRate);
    tree.unreliability = [n](double t) { return failed(kOrRate * n, t); };
    return tree;
}

// Standard output goes nowhere while it lives.
class DiscardedStandardOutput {
public:
    DiscardedStandardOutput() : original(std::cout.rdbuf(&discard)) {}
    ~DiscardedStandardOutput() { std::cout.rdbuf(original); }
    DiscardedStandardOutput(const DiscardedStandardOutput&) = delete;
    DiscardedStandardOutput& operator=(const DiscardedStandardOutput&) = delete;

private:
    struct Discard : std::streambuf {
        int overflow(int c) override { return c; }
    } discard;
    std::streambuf* const original;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The MRMC files of one property: the probability of the labelled states
// by time t (made absorbing), and the sizes.
struct WrittenChain {
    double states = 0, transitions = 0, probability = 0;
};

WrittenChain readWrittenChain(const fs::path& base, double t) {
    std::istringstream tra(readFile(base.string() + ".tra"));
    std::string word;
    unsigned states = 0, transitions = 0;
    tra >> word >> states >> word >> transitions;
    std::vector<bool> goal(states);
    std::istringstream lab(readFile(base.string() + ".lab"));
    std::string line;
    while (std::getline(lab, line) && line != "#END") {
    }
    unsigned state;
    while (lab >> state >> word) goal.at(state - 1) = true;
    std::vector<std::vector<double>> rates(states, std::vector<double>(states, 0.0));
    unsigned from, to;
    double rate;
    while (tra >> from >> to >> rate) {
        if (!goal.at(from - 1)) rates[from - 1][to - 1] += rate;
    }
    std::vector<double> p(states, 0.0);
    std::istringstream init(readFile(base.string() + ".init"));
    init >> word;
    while (init >> state) p.at(state - 1) = 1.0;
    p = testsupport::transientDistribution(rates, p, t);
    double reached = 0.0;
    for (unsigned s = 0; s < states; ++s) reached += goal[s] ? p[s] : 0.0;
    return WrittenChain{double(states), double(transitions), reached};
}

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void convert(benchmark::State& state, const FaultTree& tree, unsigned properties) {
    WrittenChain written;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = fs::temp_directory_path() / fs::unique_path("dft-bench-%%%%-%%%%");
        fs::create_directory(folder);
        std::ofstream((folder / "tree.xml").string())
            << "<?xml version=\"1.0\"?>\n<faulttree><gate name=\"system\" type=\"OR\">" << tree.xml
            << "</gate></faulttree>\n";
        std::ofstream((folder / "tree.rates_map").string()) << tree.rates;
        std::ofstream record((folder / "property_checking_record.txt").string());
        record << "#TYPE\nDFT\n#MODEL\ntree.xml:\ntree.rates_map:\n#BASEFOLDER\nintermediate\n#INTERMEDIATE\n"
                  "#LABEL_MAP\nsystem:down\n#PROPERTY_MAP\n";
        drovak::ConverterSettings settings;
        settings.workingDirectory = folder.string();
        for (unsigned p = 1; p <= properties; ++p) {
            record << "((PU [0, " << kTime * std::pow(10.0, p - 1) << "]) (tt) (system)):" << p << "\n";
            settings.properties.push_back(p);
        }
        record << "#RECORDS\n";
        record.close();
        state.ResumeTiming();
        int status;
        {
            DiscardedStandardOutput quiet;
            status = drovak::convert(settings);
        }
        state.PauseTiming();
        if (status != 0) throw std::runtime_error("the conversion failed");
        written = readWrittenChain(folder / "rudiz2uve_1", kTime);
        const double expected = tree.unreliability(kTime);
        if (std::abs(written.probability - expected) > 1e-9 * std::max(1.0, expected)) {
            throw std::runtime_error("the written chain gives " + std::to_string(written.probability) + " for " +
                                     std::to_string(expected));
        }
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["states"] = written.states;
    state.counters["transitions"] = written.transitions;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void registerCase(const std::string& name, FaultTree tree, unsigned properties = 1) {
    benchmark::RegisterBenchmark(name.c_str(), convert, std::move(tree), properties)->Unit(benchmark::kMillisecond);
}

void registerRegular() {
    for (const unsigned k : {2, 4, 6, 8, 10, 12}) registerCase("OrOfAndPairs/" + std::to_string(k), pairs(k, "AND"));
    for (const unsigned k : {2, 4, 6, 8, 10, 12}) registerCase("OrOfPandPairs/" + std::to_string(k), pairs(k, "PAND"));
    for (const unsigned k : {2, 4, 6}) registerCase("OrOfDistinctAndPairs/" + std::to_string(k), distinctAndPairs(k));
    for (const unsigned m : {2, 4, 6, 8, 10, 12}) registerCase("OrOfThreeAnds/" + std::to_string(m), threeAnds(m));
    registerCase("OrOfThreeAnds/8/TwoProperties", threeAnds(8), 2);
    for (const unsigned n : {10, 100, 200, 1000}) registerCase("OrOfEvents/" + std::to_string(n), events(n));
}

void registerLarge() {
    for (const unsigned k : {16, 20}) {
        registerCase("Large/OrOfAndPairs/" + std::to_string(k), pairs(k, "AND"));
        registerCase("Large/OrOfPandPairs/" + std::to_string(k), pairs(k, "PAND"));
    }
    registerCase("Large/OrOfEvents/2000", events(2000));
}

}  // namespace

int main(int argc, char** argv) {
    registerRegular();
    return runBenchmarks(argc, argv, registerLarge);
}
