/*
 * Decides at construction what is left to convert, then serves as a first-in, first-out work list.
 * The constructor looks up each requested format in the parser's records and gathers the untried
 * ones into one entry per property. A consumer reads the front entry through the getCurrent
 * methods and then calls pop; those methods and pop need a queue that is not empty.
 */
#include "drovak/PropertyConversionQueue.h"

#include "drovak/RecordFileError.h"

#include <cassert>
#include <iostream>
#include <string>

namespace drovak {

PropertyConversionQueue::PropertyConversionQueue(const std::vector<unsigned>& properties,
                                                 const PropertyCheckingRecordParser& parser,
                                                 const RequestedOutputTypes& requestedTypes) {
    const PropertyMap& records = parser.getProperties();
    // A property listed twice gets two equal entries, as the records do not change here.
    for (const unsigned property : properties) {
        PropertyConversionEntry entry{property, &parser.getModel(), {}};
        for (const OutputFormatType type : requestedTypes.listRequestedTypes()) {
            const int check = records.checkProperty(property, type);
            if (check == 3) {
                throw RecordFileError(103, "Error checking property records. The record file defines no property "
                                           "with the key " + std::to_string(property) + ".");
            }
            if (check == 0) {
                std::cout << "exists" << std::endl;
                // Leaves only the formats after this one unasked; those gathered before it stay.
                // If the first of three formats is untried and the second exists, the entry holds
                // just the first.
                break;
            }
            if (check == 1) {
                std::cout << "incompatible" << std::endl;
            } else {
                std::cout << "unknown" << std::endl;
                entry.formats.push_back(type);
            }
        }
        if (!entry.formats.empty()) add(entry);
    }
}

PropertyConversionQueue::~PropertyConversionQueue() = default;

void PropertyConversionQueue::add(const PropertyConversionEntry& entry) { mEntries.push_back(entry); }

bool PropertyConversionQueue::empty() const { return mEntries.empty(); }

const std::deque<PropertyConversionEntry>& PropertyConversionQueue::getEntries() const { return mEntries; }

unsigned PropertyConversionQueue::getCurrentPropertyId() const {
    assert(!empty());
    return mEntries.front().propertyId;
}

const std::vector<OutputFormatType>& PropertyConversionQueue::getCurrentRequestedOutputTypes() const {
    assert(!empty());
    return mEntries.front().formats;
}

std::unique_ptr<sevrin::ImcInterface> PropertyConversionQueue::getCurrentImc(const LabelMap& labelMap) const {
    assert(!empty());
    // The model hands out a raw pointer that the caller must own, so it is wrapped at once.
    return std::unique_ptr<sevrin::ImcInterface>(mEntries.front().model->parse(labelMap));
}

void PropertyConversionQueue::pop() {
    // Popping destroys the front entry, and with it the vector that getCurrentRequestedOutputTypes
    // returned by reference.
    assert(!empty());
    mEntries.pop_front();
}

}  // namespace drovak
