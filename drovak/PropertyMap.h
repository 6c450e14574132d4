#ifndef DROVAK_PROPERTYMAP_H
#define DROVAK_PROPERTYMAP_H

#include "drovak/PropertyRecord.h"
#include "drovak/outputs/LabelMap.h"
#include "drovak/outputs/OutputFormatType.h"

#include "sevrin/Formula.h"

#include <map>
#include <ostream>
#include <string>
#include <utility>

// The properties of a record file by key: each with its formula (text and
// parsed) and the record of its conversions. Formulas are read against the
// input labels of the label map the property map is bound to; copies stay
// bound to the same label map, which must outlive them.
class PropertyMap {
public:
    explicit PropertyMap(const LabelMap& labelMap);

    // 0 when added; -1 (reported on standard error) for a key already held;
    // -2 for a formula that cannot be read (its reasons are on standard
    // error). Nothing is added in either case.
    int add(unsigned key, const std::string& formulaText);

    // A copy of the formula of a key held.
    sevrin::Formula getProperty(unsigned key) const;
    bool contains(unsigned key) const;

    // 3 for a key not held; 0 when the format was produced; 1 when it
    // failed; 2 when neither is recorded.
    int checkProperty(unsigned key, OutputFormatType type) const;
    // False for a key not held.
    bool addSuccesfulRecord(unsigned key, OutputFormatType type, const std::string& basename);
    // False for a key not held; the status is not 0.
    bool addUnsuccesfulRecord(unsigned key, OutputFormatType type, unsigned status);

    // The records as lines of a record file's "#RECORDS" section: keys
    // ascending, per key the produced formats ("key,0,name,basename") and
    // then the failed ones ("key,status,name, "), each by ascending format.
    void writeRecordsToFile(std::ostream& stream) const;

private:
    const LabelMap* mLabelMap;
    std::map<unsigned, std::pair<std::string, sevrin::Formula>> mPropertyMap;
    std::map<unsigned, PropertyRecord> mRecords;
};

#endif
