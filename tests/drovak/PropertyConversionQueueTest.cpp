// The conversion queue: which requested formats of which requested
// properties are queued against the records of earlier runs, what it prints
// for each format it looks up, and the chains it hands out.

#include "drovak/PropertyConversionQueue.h"
#include "drovak/RecordFileError.h"

#include "OutputFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace drovak;
using drovaktest::TempFolder;
using drovaktest::writeFile;

namespace {

typedef std::vector<OutputFormatType> Formats;

std::string fixture(const std::string& name) { return std::string(INPUT_FIXTURES_DIR) + "/" + name; }

// Builds queues from real record files: records writes and parses one, and entries builds a queue
// from the parsed result and drains it. Each successful call of entries replaces `printed`, so a
// test has to check it before the next call.
class PropertyConversionQueueTest : public testing::Test {
protected:
    // Properties 1 and 2 over the two-state dump, with the given records.
    std::unique_ptr<PropertyCheckingRecordParser> records(const std::string& recordLines) {
        // The caller's lines come last, below #RECORDS, and each needs its own line break. Keys 1
        // and 2 are defined above them because a record with an undefined key is a syntax error.
        std::string text = "#TYPE\nSMV\n#MODEL\n" + fixture("two_state.xml") + ":\n#BASEFOLDER\n" + folder.path() +
                           "\n#INTERMEDIATE\n#LABEL_MAP\nfailed:down\n#PROPERTY_MAP\n"
                           "((PU [0, 1]) (tt) (failed)):1\n((ET) (failed)):2\n#RECORDS\n" +
                           recordLines;
        writeFile(folder.file("record.txt"), text);
        auto parser = std::make_unique<PropertyCheckingRecordParser>(folder.path());
        parser->parse(folder.file("record.txt"));
        return parser;
    }

    // The queue's entries as (property, formats), emptying it; what it
    // printed while it was built goes to `printed`.
    std::vector<std::pair<unsigned, Formats>> entries(const std::vector<unsigned>& properties,
                                                      const PropertyCheckingRecordParser& parser,
                                                      const std::string& requested) {
        RequestedOutputTypes types;
        types.parseCommandLineArgument(requested);
        // The lookups and their output happen in the constructor, so the capture spans just that.
        // If the constructor throws, the capture stays open and the caller has to end it.
        testing::internal::CaptureStdout();
        PropertyConversionQueue queue(properties, parser, types);
        printed = testing::internal::GetCapturedStdout();
        std::vector<std::pair<unsigned, Formats>> result;
        // The getters describe the front entry, so both are read before pop moves on.
        for (; !queue.empty(); queue.pop()) {
            result.emplace_back(queue.getCurrentPropertyId(), queue.getCurrentRequestedOutputTypes());
        }
        return result;
    }

    TempFolder folder;
    std::string printed;
};

TEST_F(PropertyConversionQueueTest, FormatsNotYetTriedUpToTheFirstProduced) {
    struct Case {
        std::string records;  // of property 1
        std::string requested;
        std::string printed;
        Formats queued;  // empty: no entry
    };
    // A produced format prints "exists" and ends the lookups for that property, a failed one
    // prints "incompatible" and is skipped, and one without a record prints "unknown" and is
    // queued. For "imca,mrmc,dot,imca" with dot produced and mrmc failed, imca is queued, mrmc is
    // skipped and dot stops the search, so the second imca is neither printed nor queued. With
    // "dot,dot" both are queued, as the lookup consults the earlier records and not the queue
    // being built.
    const std::vector<Case> cases{
        {"", "mrmc", "unknown\n", {OFT_MRMC}},
        {"1,0,mrmc,rudiz2uve_1\n", "mrmc,imca", "exists\n", {}},
        {"1,1,mrmc, \n", "mrmc,imca", "incompatible\nunknown\n", {OFT_IMCA}},
        {"1,0,imca,rudiz2uve_1\n", "mrmc,imca,dot", "unknown\nexists\n", {OFT_MRMC}},
        {"1,1,mrmc, \n1,2,imca, \n", "mrmc,imca", "incompatible\nincompatible\n", {}},
        {"1,0,dot,rudiz2uve_1\n1,1,mrmc, \n", "imca,mrmc,dot,imca", "unknown\nincompatible\nexists\n", {OFT_IMCA}},
        {"", "dot,dot", "unknown\nunknown\n", {OFT_DOT, OFT_DOT}},
        {"1,1,dot, \n", "dot,mrmc,dot", "incompatible\nunknown\nincompatible\n", {OFT_MRMC}},
        // Records of another property change nothing.
        {"2,0,mrmc,rudiz2uve_2\n", "mrmc", "unknown\n", {OFT_MRMC}},
        {"1,0,mrmc,rudiz2uve_1\n", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records + " requested: " + c.requested);
        const auto parser = records(c.records);
        const auto queued = entries({1}, *parser, c.requested);
        EXPECT_EQ(printed, c.printed);
        // A property with nothing left to convert gets no entry at all, not an entry with an empty
        // list.
        if (c.queued.empty()) {
            EXPECT_TRUE(queued.empty());
        } else {
            EXPECT_EQ(queued, (std::vector<std::pair<unsigned, Formats>>{{1, c.queued}}));
        }
    }
}

TEST_F(PropertyConversionQueueTest, PropertiesInCommandLineOrderWithRepetitions) {
    const auto parser = records("1,0,mrmc,rudiz2uve_1\n2,1,dot, \n");
    // Property 2 has a failed dot, so mrmc and imca remain. Property 1 has a produced mrmc, so dot
    // is queued before it and imca after it is not looked up. The repeated 2 is looked up and
    // queued a second time.
    EXPECT_EQ(entries({2, 1, 2}, *parser, "dot,mrmc,imca"),
              (std::vector<std::pair<unsigned, Formats>>{
                  {2, {OFT_MRMC, OFT_IMCA}}, {1, {OFT_DOT}}, {2, {OFT_MRMC, OFT_IMCA}}}));
    EXPECT_EQ(printed, "incompatible\nunknown\nunknown\n"
                       "unknown\nexists\n"
                       "incompatible\nunknown\nunknown\n");

    EXPECT_TRUE(entries({}, *parser, "mrmc").empty());
    EXPECT_EQ(printed, "");
}

TEST_F(PropertyConversionQueueTest, UndefinedPropertyEndsTheRunWhenItIsLookedUp) {
    const auto parser = records("");
    try {
        entries({1, 5}, *parser, "mrmc");
        ADD_FAILURE() << "property 5 was queued";
    } catch (const RecordFileError& e) {
        EXPECT_EQ(e.getStatus(), 103);
        EXPECT_EQ(std::string(e.what()),
                  "Error checking property records. The record file defines no property with the key 5.");
    }
    // Ends the capture that entries left open when the constructor threw; the next call could not
    // start another one otherwise. The single line belongs to property 1, which was looked up
    // before 5 raised the error.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unknown\n");

    // Without a requested format nothing is looked up.
    EXPECT_TRUE(entries({5}, *parser, "").empty());
}

TEST_F(PropertyConversionQueueTest, EveryChainIsReadAfresh) {
    const auto parser = records("");
    RequestedOutputTypes types;
    types.parseCommandLineArgument("mrmc");
    testing::internal::CaptureStdout();
    PropertyConversionQueue queue({1, 1}, *parser, types);
    // Both calls come before any pop, so they ask the same front entry and must still return
    // separate chains.
    auto first = queue.getCurrentImc(parser->getLabelMap());
    auto second = queue.getCurrentImc(parser->getLabelMap());
    testing::internal::GetCapturedStdout();
    // The second chain has to stay usable once the first is destroyed. It should have two states,
    // one rate between them, and one state with label 0, the id of "failed" as the first label in
    // the record file.
    first.reset();
    EXPECT_EQ(second->getNumberOfActiveStates(), 2);
    EXPECT_EQ(second->getNumberOfMarkovianTransitions(), 1);
    EXPECT_EQ(second->getNumberOfStatesWithLabel(0), 1);
    // The property was requested twice, so one entry is left after the first pop.
    queue.pop();
    EXPECT_FALSE(queue.empty());
    queue.pop();
    EXPECT_TRUE(queue.empty());
}

}  // namespace
