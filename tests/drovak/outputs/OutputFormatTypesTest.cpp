// Names of the output formats, the requested list from the command line and
// the splitting of comma lists.

#include "drovak/outputs/RequestedOutputTypes.h"
#include "drovak/outputs/TextSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Pieces;

// A separator at the very end adds no empty piece after it, but other empty pieces are kept. So
// "a," gives only "a", "a,," gives "a" and one empty piece, "," gives a single empty piece, and an
// empty text gives none.
TEST(OutputFormatTypesTest, Split) {
    const struct {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {"a,,b", {"a", "", "b"}}, {"a,", {"a"}}, {"", {}},         {",", {""}},
        {",a", {"", "a"}},        {"abc", {"abc"}}, {"a,,", {"a", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(drovak::split(c.text, ','), c.pieces);
    }
    Pieces pieces{"x"};
    // This overload appends to the vector it is given and returns a reference to that same vector,
    // so the "x" already there stays in front of the new pieces.
    EXPECT_EQ(&drovak::split("y:z", ':', pieces), &pieces);
    EXPECT_EQ(pieces, (Pieces{"x", "y", "z"}));
}

// Known names keep their order and their repeats. Unknown ones, which include an empty piece and
// names in capitals, are warned about in turn and skipped, and the parse still returns true.
TEST(OutputFormatTypesTest, RequestedTypesFromTheCommandLine) {
    typedef std::vector<OutputFormatType> Types;
    const struct {
        const char* text;
        Types types;
        const char* printed;
    } cases[] = {
        {"mrmc", {OFT_MRMC}, ""},
        {"mrmc,foo", {OFT_MRMC}, "Warning, 'foo' is an unknown tool.\n"},
        {"mrmc,,dot", {OFT_MRMC, OFT_DOT}, "Warning, '' is an unknown tool.\n"},
        {"dot,dot", {OFT_DOT, OFT_DOT}, ""},
        {"imca,mrmc,dot", {OFT_IMCA, OFT_MRMC, OFT_DOT}, ""},
        {"MRMC,ir", {}, "Warning, 'MRMC' is an unknown tool.\nWarning, 'ir' is an unknown tool.\n"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RequestedOutputTypes requested;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(requested.parseCommandLineArgument(c.text));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(requested.listRequestedTypes(), c.types);
    }
}

TEST(OutputFormatTypesTest, Names) {
    // A second call must leave the names as the first one set them.
    RequestedOutputTypes::initialize();
    RequestedOutputTypes::initialize();
    EXPECT_EQ(RequestedOutputTypes::stringToOFT("mrmc"), OFT_MRMC);
    EXPECT_EQ(RequestedOutputTypes::stringToOFT("imca"), OFT_IMCA);
    EXPECT_EQ(RequestedOutputTypes::stringToOFT("dot"), OFT_DOT);
    EXPECT_EQ(RequestedOutputTypes::outputFormatTypeToString(OFT_MRMC), "mrmc");
    EXPECT_EQ(RequestedOutputTypes::outputFormatTypeToString(OFT_IMCA), "imca");
    EXPECT_EQ(RequestedOutputTypes::outputFormatTypeToString(OFT_DOT), "dot");

    // OFT_IR has no name in either direction. These lookups complain on standard error, while the
    // command line's warnings go to standard output.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RequestedOutputTypes::stringToOFT("ir"), OFT_UNKNOWN);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unknown output type\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(RequestedOutputTypes::outputFormatTypeToString(OFT_IR), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unknown output\n");
}

}  // namespace
