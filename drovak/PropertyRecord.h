#ifndef DROVAK_PROPERTYRECORD_H
#define DROVAK_PROPERTYRECORD_H

#include "drovak/outputs/OutputFormatType.h"

#include <map>
#include <string>

// What the conversions of one property produced: the formats written (with
// the base name of their files) and the formats that failed (with the status
// of the attempt). A format is listed one way at most.
class PropertyRecord {
public:
    // A format already compatible is refused (standard error, false); one
    // already incompatible keeps its first status.
    bool addIncompatible(OutputFormatType type, unsigned status);
    // A format already incompatible is refused (standard error, false); one
    // already compatible keeps its first base name.
    bool addCompatible(OutputFormatType type, const std::string& basename);

    const std::map<OutputFormatType, std::string>& getCompatibles() const { return mCompatibles; }
    const std::map<OutputFormatType, unsigned>& getIncompatibles() const { return mIncompatibles; }

private:
    std::map<OutputFormatType, std::string> mCompatibles;
    std::map<OutputFormatType, unsigned> mIncompatibles;
};

#endif
