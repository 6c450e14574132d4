#ifndef DROVAK_OUTPUTS_REQUESTEDOUTPUTTYPES_H
#define DROVAK_OUTPUTS_REQUESTEDOUTPUTTYPES_H

#include "drovak/outputs/OutputFormatType.h"

#include <map>
#include <string>
#include <vector>

// The output formats requested on the command line, in order and with
// repetitions, and the process-wide names of the formats: "mrmc", "imca" and
// "dot".
class RequestedOutputTypes {
public:
    RequestedOutputTypes();

    // Fills the name maps; filling them again changes nothing.
    static void initialize();

    // Appends the format of every piece of the comma list that names one
    // (exact, case-sensitive); every other piece is reported on standard
    // output and skipped.
    bool parseCommandLineArgument(const std::string& text);
    std::vector<OutputFormatType> listRequestedTypes() const;

    // The empty text, reported on standard error, for a format without a name.
    static std::string outputFormatTypeToString(OutputFormatType type);
    // OFT_UNKNOWN, reported on standard error, for a name not registered.
    static OutputFormatType stringToOFT(const std::string& name);
    // Whether the name is registered; nothing is reported.
    static bool isKnownName(const std::string& name);
    // The registered names in the order of their formats' values, ", " between.
    static std::string knownNames();

private:
    static std::map<std::string, OutputFormatType> cmdlineMapping;
    static std::map<OutputFormatType, std::string> oftStringMapping;
    static bool initialized;

    std::vector<OutputFormatType> mRequestedTypes;
};

#endif
