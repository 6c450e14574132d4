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
    // The file is the file name in the working directory.
    ResultFile(const std::string& workingDirectory, const std::string& fileName);

    // Replaces the file's content as an OutputFileStream does: a regular file
    // (also behind links) is replaced whole once the new text is complete, so
    // that the old file stays whole when writing fails; a device or a FIFO is
    // written in place. False, reported on standard error, when the file
    // cannot be opened ("Could not open results file: " + path + ": " + the
    // system's reason) or written ("Could not write results file " + path +
    // ": " + the system's reason).
    bool writeResultFile(const Intermediates& intermediates, const PropertyMap& propertyMap) const;

    const std::string& getPath() const { return mPath; }

private:
    std::string mPath;
};

}  // namespace drovak

#endif
