// The record file, read from a file as the converter reads it, and what the
// converter's run does with it before it reads a model: the conversion queue
// of its properties, their label sets, and the result file written back.
// The record file's errors are RecordFileErrors of status 103.

#include "FuzzInput.h"

#include "drovak/PropertyCheckingRecordParser.h"
#include "drovak/PropertyConversionQueue.h"
#include "drovak/RecordFileError.h"
#include "drovak/ResultFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Keys beyond these are as likely as any other to be held.
const unsigned kKeysTried = 16;

void requireSyntaxError(const drovak::RecordFileError& error) {
    if (error.getStatus() == 103) return;
    std::fprintf(stderr, "A record file that exists gave status %d: %s\n", error.getStatus(), error.what());
    std::abort();
}

void convertWithoutModel(const drovak::PropertyCheckingRecordParser& parser) {
    RequestedOutputTypes types;
    types.parseCommandLineArgument("mrmc,imca,dot");
    std::vector<unsigned> keys;
    for (unsigned key = 0; key < kKeysTried; ++key) {
        if (parser.getProperties().contains(key)) keys.push_back(key);
    }
    for (drovak::PropertyConversionQueue queue(keys, parser, types); !queue.empty(); queue.pop()) {
        parser.getProperties().getProperty(queue.getCurrentPropertyId()).getLabelsOccurring(
            parser.getLabelMap().size());
    }
    drovak::ResultFile(fuzzsupport::scratchFolder(), "result.txt")
        .writeResultFile(parser.getIntermediates(), parser.getProperties());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path =
        fuzzsupport::writeScratchFile("record.txt", std::string(reinterpret_cast<const char*>(data), size));
    drovak::PropertyCheckingRecordParser parser(fuzzsupport::scratchFolder());
    try {
        parser.parse(path);
    } catch (const drovak::RecordFileError& error) {
        requireSyntaxError(error);
        return 0;
    }
    convertWithoutModel(parser);
    return 0;
}
