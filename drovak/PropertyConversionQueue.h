#ifndef DROVAK_PROPERTYCONVERSIONQUEUE_H
#define DROVAK_PROPERTYCONVERSIONQUEUE_H

// Which requested properties are converted into which requested formats,
// decided once from the records of earlier runs: per property the requested
// formats that were never tried, in the requested order, taken up to the
// first format that was produced. Properties left without a format get no
// entry.

#include "drovak/InputFiles.h"
#include "drovak/PropertyCheckingRecordParser.h"
#include "drovak/outputs/LabelMap.h"
#include "drovak/outputs/OutputFormatType.h"
#include "drovak/outputs/RequestedOutputTypes.h"

#include "sevrin/ImcInterface.h"

#include <deque>
#include <memory>
#include <vector>

namespace drovak {

struct PropertyConversionEntry {
    unsigned propertyId;
    // The record parser's model source.
    const InputFiles* model;
    std::vector<OutputFormatType> formats;
};

class PropertyConversionQueue {
public:
    // Prints "exists", "incompatible" or "unknown" on standard output for
    // every format it looks up. A property that the record file does not
    // define raises a RecordFileError with status 103 ("Error checking
    // property records."). The parser must outlive the queue.
    PropertyConversionQueue(const std::vector<unsigned>& properties, const PropertyCheckingRecordParser& parser,
                            const RequestedOutputTypes& requestedTypes);
    virtual ~PropertyConversionQueue();

    void add(const PropertyConversionEntry& entry);
    bool empty() const;
    // The entries still to convert, the front one first.
    const std::deque<PropertyConversionEntry>& getEntries() const;
    // The front entry's.
    unsigned getCurrentPropertyId() const;
    const std::vector<OutputFormatType>& getCurrentRequestedOutputTypes() const;
    // The front entry's model, read afresh onto a decision-diagram manager of
    // its own.
    std::unique_ptr<sevrin::ImcInterface> getCurrentImc(const LabelMap& labelMap) const;
    void pop();

private:
    std::deque<PropertyConversionEntry> mEntries;
};

}  // namespace drovak

#endif
