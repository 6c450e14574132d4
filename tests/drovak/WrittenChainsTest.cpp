// The chains that the converter writes for a fault tree do not depend on
// whether the translation minimises its compositions as it goes: the MRMC
// files of both ways are the same up to the numbering of their states, for
// the properties of the shipped fault tree, and for it and the test fault
// trees with every element labelled.

#include "OutputFiles.h"

#include "drovak/PropertyCheckingRecordParser.h"
#include "drovak/dft2imc/Dft2Imc.h"
#include "drovak/dft2imc/DftInput.h"
#include "drovak/outputs/LabelMap.h"
#include "drovak/outputs/ModelCreation.h"

#include "sevrin/Formula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using drovaktest::readFile;
using drovaktest::TempFolder;

namespace {

// ---- MRMC files compared up to the numbering of states ----

struct MrmcChain {
    unsigned states = 0;
    std::vector<std::tuple<unsigned, unsigned, std::string>> rates;  // from, to, rate as written; states from 0
    std::vector<std::vector<std::string>> labels;                     // per state, sorted
    std::vector<bool> initial;
};

MrmcChain readMrmc(const std::string& basePath) {
    MrmcChain chain;
    std::istringstream tra(readFile(basePath + ".tra"));
    std::string word;
    unsigned transitions = 0;
    tra >> word >> chain.states >> word >> transitions;
    chain.labels.resize(chain.states);
    chain.initial.resize(chain.states);
    unsigned from, to;
    std::string rate;
    while (tra >> from >> to >> rate) chain.rates.emplace_back(from - 1, to - 1, rate);
    EXPECT_EQ(chain.rates.size(), transitions) << basePath;

    std::istringstream lab(readFile(basePath + ".lab"));
    std::string line;
    while (std::getline(lab, line) && line != "#END") {
    }
    while (std::getline(lab, line)) {
        std::istringstream fields(line);
        unsigned state;
        if (!(fields >> state)) continue;
        std::string label;
        while (fields >> label) chain.labels.at(state - 1).push_back(label);
        std::sort(chain.labels.at(state - 1).begin(), chain.labels.at(state - 1).end());
    }

    std::istringstream init(readFile(basePath + ".init"));
    init >> word;
    unsigned state;
    while (init >> state) chain.initial.at(state - 1) = true;
    return chain;
}

// Two chains side by side: the states of the first, then those of the
// second.
struct ChainPair {
    ChainPair(const MrmcChain& first, const MrmcChain& second) : firstStates(first.states) {
        states = first.states + second.states;
        out.resize(states);
        for (const auto& rate : first.rates) out[std::get<0>(rate)].emplace_back(std::get<1>(rate), std::get<2>(rate));
        for (const auto& rate : second.rates) {
            out[firstStates + std::get<0>(rate)].emplace_back(firstStates + std::get<1>(rate), std::get<2>(rate));
        }
        for (unsigned s = 0; s < first.states; ++s) kinds.emplace_back(first.labels[s], first.initial[s]);
        for (unsigned s = 0; s < second.states; ++s) kinds.emplace_back(second.labels[s], second.initial[s]);
    }

    unsigned firstStates;
    unsigned states;
    std::vector<std::vector<std::pair<unsigned, std::string>>> out;  // per state: target, rate as written
    std::vector<std::pair<std::vector<std::string>, bool>> kinds;       // per state: labels, initial
};

// Numbers the distinct values in their order, so that equal values of the
// two chains get equal numbers whatever the state numbers.
template <typename Value>
std::vector<unsigned> numberValues(const std::vector<Value>& values) {
    std::vector<Value> distinct = values;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<unsigned> numbers;
    for (const Value& value : values) {
        numbers.push_back(unsigned(std::lower_bound(distinct.begin(), distinct.end(), value) - distinct.begin()));
    }
    return numbers;
}

// Refines colours by the multiset of (target colour, rate) until no class
// splits.
std::vector<unsigned> refineColours(const ChainPair& pair, std::vector<unsigned> colours) {
    for (;;) {
        typedef std::pair<unsigned, std::vector<std::pair<unsigned, std::string>>> Signature;
        std::vector<Signature> signatures(pair.states);
        for (unsigned s = 0; s < pair.states; ++s) {
            signatures[s].first = colours[s];
            for (const auto& edge : pair.out[s]) signatures[s].second.emplace_back(colours[edge.first], edge.second);
            std::sort(signatures[s].second.begin(), signatures[s].second.end());
        }
        const std::vector<unsigned> refined = numberValues(signatures);
        const std::size_t before = std::set<unsigned>(colours.begin(), colours.end()).size();
        const std::size_t after = std::set<unsigned>(refined.begin(), refined.end()).size();
        colours = refined;
        if (after == before) return colours;
    }
}

// Whether some numbering of the second chain's states makes it the first,
// given colours that any such numbering keeps: each class of colours that
// holds more than one state of either chain is narrowed by pairing one of
// its states of the first chain with each of its states of the second in
// turn.
bool matchColours(const ChainPair& pair, const std::vector<unsigned>& colours) {
    std::map<unsigned, std::pair<std::vector<unsigned>, std::vector<unsigned>>> classes;
    for (unsigned s = 0; s < pair.states; ++s) {
        auto& members = classes[colours[s]];
        (s < pair.firstStates ? members.first : members.second).push_back(s);
    }
    for (const auto& entry : classes) {
        if (entry.second.first.size() != entry.second.second.size()) return false;
    }
    for (const auto& entry : classes) {
        if (entry.second.first.size() < 2) continue;
        const unsigned mine = entry.second.first.front();
        for (const unsigned theirs : entry.second.second) {
            std::vector<unsigned> marked(pair.states);
            for (unsigned s = 0; s < pair.states; ++s) marked[s] = 2 * colours[s] + (s == mine || s == theirs ? 0 : 1);
            if (matchColours(pair, refineColours(pair, marked))) return true;
        }
        return false;
    }
    // One state of each chain per colour: refinement has made the pairing a
    // bijection that keeps labels, initial states and every rate.
    return true;
}

bool sameUpToNumbering(const MrmcChain& first, const MrmcChain& second) {
    if (first.states != second.states || first.rates.size() != second.rates.size()) return false;
    const ChainPair pair(first, second);
    return matchColours(pair, refineColours(pair, numberValues(pair.kinds)));
}

std::string describe(const MrmcChain& chain) {
    std::ostringstream text;
    text << chain.states << " states\n";
    for (const auto& rate : chain.rates) {
        text << std::get<0>(rate) << " -" << std::get<2>(rate) << "-> " << std::get<1>(rate) << "\n";
    }
    for (unsigned s = 0; s < chain.states; ++s) {
        for (const std::string& label : chain.labels[s]) text << s << " " << label << "\n";
        if (chain.initial[s]) text << "initial " << s << "\n";
    }
    return text.str();
}

TEST(WrittenChainsTest, ChainsAreComparedUpToStateNumbers) {
    TempFolder folder;
    const auto chain = [&folder](const std::string& name, const std::string& tra, const std::string& labelled) {
        drovaktest::writeFile(folder.file(name + ".tra"), tra);
        drovaktest::writeFile(folder.file(name + ".lab"), "#DECLARATION\nup \n#END\n" + labelled + " up\n");
        drovaktest::writeFile(folder.file(name + ".init"), "INITIAL_STATES\n1\n");
        return readMrmc(folder.file(name));
    };
    // 1 goes to 2 and 3 at distinct rates, 3 labelled.
    const MrmcChain first = chain("a", "STATES 3\nTRANSITIONS 2\n1 2 0.5\n1 3 2.0\n", "3");
    EXPECT_TRUE(sameUpToNumbering(first, chain("b", "STATES 3\nTRANSITIONS 2\n1 3 0.5\n1 2 2.0\n", "2")));
    EXPECT_FALSE(sameUpToNumbering(first, chain("c", "STATES 3\nTRANSITIONS 2\n1 2 0.5\n1 3 2.0\n", "2")));
    EXPECT_FALSE(sameUpToNumbering(first, chain("d", "STATES 3\nTRANSITIONS 2\n1 2 0.5\n1 3 2.5\n", "3")));
    // Alike states can be paired either way.
    const MrmcChain fork = chain("e", "STATES 3\nTRANSITIONS 2\n1 2 1.0\n1 3 1.0\n", "2");
    EXPECT_TRUE(sameUpToNumbering(fork, chain("f", "STATES 3\nTRANSITIONS 2\n1 3 1.0\n1 2 1.0\n", "3")));
    // Unlabelled states that every state's rates and labels leave alike:
    // a cycle of three is one, a cycle of two and a loop are not.
    const std::string labelledCycle = "STATES 6\nTRANSITIONS 6\n1 2 1.0\n2 3 1.0\n3 1 1.0\n";
    const MrmcChain cycle = chain("g", labelledCycle + "4 5 1.0\n5 6 1.0\n6 4 1.0\n", "1");
    EXPECT_TRUE(sameUpToNumbering(cycle, chain("h", labelledCycle + "4 6 1.0\n6 5 1.0\n5 4 1.0\n", "1")));
    EXPECT_FALSE(sameUpToNumbering(cycle, chain("i", labelledCycle + "4 5 1.0\n5 4 1.0\n6 6 1.0\n", "1")));
}

// ---- The fault trees ----

std::string testFile(const std::string& path) { return std::string(DROVAK_TESTS_DIR) + "/" + path; }
std::string exampleFile(const std::string& path) { return std::string(EXAMPLES_DIR) + "/drovak/" + path; }

// The element names reachable from top, in the order of a walk.
std::vector<std::string> elementNames(const drovak::DftElement& top) {
    std::vector<std::string> names;
    std::set<const drovak::DftElement*> seen{&top};
    std::vector<const drovak::DftElement*> pending{&top};
    while (!pending.empty()) {
        const drovak::DftElement* element = pending.back();
        pending.pop_back();
        if (std::find(names.begin(), names.end(), element->getName()) == names.end()) {
            names.push_back(element->getName());
        }
        for (const drovak::DftElement* input : element->getChildren()) {
            if (seen.insert(input).second) pending.push_back(input);
        }
    }
    return names;
}

// A fault tree with labels and property formulas: those of a record file,
// or every element labelled, with formulas about every element alone,
// every element until the top element fails, and all elements at once.
struct Conversion {
    Conversion(const std::string& treePath, const std::string& ratesPath) {
        input.parse(ratesPath, treePath);
    }
    const drovak::DftElement& top() const { return *input.getDftRootElement(); }

    void useRecordFile(const std::string& folder) {
        drovak::PropertyCheckingRecordParser parser(folder);
        parser.parse(folder + "/property_checking_record.txt");
        labels = parser.getLabelMap();
        for (unsigned key = 0; key < 100; ++key) {
            if (parser.getProperties().contains(key)) formulas.push_back(parser.getProperties().getProperty(key));
        }
    }

    void labelTop() {
        labels.add(top().getName(), "down");
        formulas.emplace_back("((PU [0, 100]) (tt) (" + top().getName() + "))", labels.getLabelToIdMap());
    }

    void labelEveryElement() {
        const std::vector<std::string> names = elementNames(top());
        for (const std::string& name : names) labels.add(name, name + "_failed");
        std::vector<std::string> texts;
        std::string any = "(" + names.front() + ")";
        for (const std::string& name : names) {
            texts.push_back("((PU [0, 10]) (tt) (" + name + "))");
            if (name != names.front()) {
                texts.push_back("((PU [0, 10]) (! (" + names.front() + ")) (" + name + "))");
                any = "(|| " + any + " (" + name + "))";
            }
        }
        texts.push_back("((PU [0, 10]) (tt) " + any + ")");
        for (const std::string& text : texts) {
            formulas.emplace_back(text, labels.getLabelToIdMap());
            EXPECT_FALSE(formulas.back().empty()) << text;
        }
    }

    // The MRMC files of one property.
    MrmcChain writtenChain(const sevrin::Formula& formula, bool minimiseEachStep) const {
        drovak::Dft2Imc translation(labels.getLabelToIdMap(), minimiseEachStep);
        const std::unique_ptr<sevrin::ImcInterface> chain(translation.computeImcForDft(top()));
        chain->labelsetBasedSimplification(formula.getLabelsOccurring(labels.size()));
        chain->formulaBasedSimplification(formula);
        TempFolder folder;
        ModelCreation attempt(OFT_MRMC, *chain);
        attempt.setProperty(1, formula);
        attempt.create(folder.path(), labels.getIdToSimpleLabelMap());
        EXPECT_EQ(attempt.getStatus(), 0u);
        return readMrmc(folder.file(attempt.getBasename()));
    }

    drovak::DftInput input{0};
    LabelMap labels;
    std::vector<sevrin::Formula> formulas;
};

void expectSameWrittenChains(const Conversion& conversion) {
    for (const sevrin::Formula& formula : conversion.formulas) {
        const MrmcChain minimisedEarly = conversion.writtenChain(formula, true);
        const MrmcChain minimisedLast = conversion.writtenChain(formula, false);
        EXPECT_TRUE(sameUpToNumbering(minimisedEarly, minimisedLast))
            << describe(minimisedEarly) << "\n" << describe(minimisedLast);
    }
}

TEST(WrittenChainsTest, ShippedExampleKeepsItsChains) {
    Conversion cooling(exampleFile("cooling/cooling.xml"), exampleFile("cooling/cooling.rates_map"));
    cooling.useRecordFile(exampleFile("cooling"));
    ASSERT_EQ(cooling.formulas.size(), 3u);
    expectSameWrittenChains(cooling);
}

TEST(WrittenChainsTest, FaultTreesKeepTheirChainsUnderEveryLabel) {
    const std::vector<std::pair<std::string, std::string>> trees{
        {exampleFile("cooling/cooling.xml"), exampleFile("cooling/cooling.rates_map")},
        {testFile("fixtures/power_supply.xml"), testFile("fixtures/power_supply.rates_map")},
        {testFile("fixtures/pump_and_valve.xml"), testFile("fixtures/pump_and_valve.rates_map")},
        {testFile("dft2imc/fixtures/and_or_and.xml"), testFile("dft2imc/fixtures/abc.rates_map")},
        {testFile("dft2imc/fixtures/or_gate.xml"), testFile("dft2imc/fixtures/abc.rates_map")},
        {testFile("dft2imc/fixtures/single_event.xml"), testFile("dft2imc/fixtures/abc.rates_map")},
    };
    for (const auto& tree : trees) {
        SCOPED_TRACE(tree.first);
        Conversion conversion(tree.first, tree.second);
        conversion.labelEveryElement();
        expectSameWrittenChains(conversion);
    }
}

// Alike pairs of events with rates whose sums round differently in
// different orders: minimised early, the compositions sum them in other
// orders than the final minimisation does.
TEST(WrittenChainsTest, AlikeAndPairsKeepTheirChains) {
    TempFolder folder;
    std::string tree = "<?xml version=\"1.0\"?>\n<faulttree><gate name=\"system\" type=\"OR\">";
    std::string rates;
    for (const std::string pair : {"0", "1", "2", "3"}) {
        tree += "<gate name=\"g" + pair + "\" type=\"AND\"><event name=\"a" + pair + "\"/><event name=\"b" + pair +
                "\"/></gate>";
        rates += "a" + pair + ": 0.002\nb" + pair + ": 0.005\n";
    }
    drovaktest::writeFile(folder.file("pairs.xml"), tree + "</gate></faulttree>\n");
    drovaktest::writeFile(folder.file("pairs.rates_map"), rates);
    Conversion pairs(folder.file("pairs.xml"), folder.file("pairs.rates_map"));
    pairs.labelTop();
    expectSameWrittenChains(pairs);
}

}  // namespace
