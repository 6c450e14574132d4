#ifndef DROVAK_RESULTFILE_H
#define DROVAK_RESULTFILE_H

// The result file of a run: "#INTERMEDIATE" with the intermediate files of
// this run, then "#RECORDS" with the records of every property, in the
// syntax of the record file's sections of these names.

#include "drovak/PropertyMap.h"
#include "drovak/outputs/Intermediates.h"

#include <string>

namespace drovak {

class ResultFile {
public:
    // The file is working directory + "/" + file name.
    ResultFile(const std::string& workingDirectory, const std::string& fileName);

    // Replaces the file's content: the text goes to a new file in the same
    // folder, which is then renamed over the old one, so that the old file
    // stays whole when writing fails. False, reported on standard error, when
    // the file cannot be opened ("Could not open results file") or written
    // ("Could not write results file " + path + ": " + the system's reason).
    bool writeResultFile(const Intermediates& intermediates, const PropertyMap& propertyMap) const;

    const std::string& getPath() const { return mPath; }

private:
    std::string mPath;
};

}  // namespace drovak

#endif
