/*
 * Writes the intermediates and the property records of a run as two sections of one text file,
 * each under its own header, and reports failures on standard error.
 */
#include "drovak/ResultFile.h"

#include "drovak/outputs/OutputFileStream.h"
#include "drovak/outputs/PathWalk.h"

#include <iostream>

namespace drovak {

ResultFile::ResultFile(const std::string& workingDirectory, const std::string& fileName)
    : mPath(PathWalk::join(workingDirectory, fileName)) {}

bool ResultFile::writeResultFile(const Intermediates& intermediates, const PropertyMap& propertyMap) const {
    OutputFileStream file;
    if (!file.open(mPath)) {
        std::cerr << "Could not open results file: " << mPath << ": " << file.getErrorText() << std::endl;
        return false;
    }
    file << "#INTERMEDIATE\n";
    intermediates.writeIrsToFile(file);
    file << "#RECORDS\n";
    propertyMap.writeRecordsToFile(file);
    // The writes above are not checked one by one; the result of close alone decides about
    // success.
    if (file.close()) return true;
    std::cerr << "Could not write results file " << mPath << ": " << file.getErrorText() << std::endl;
    return false;
}

}  // namespace drovak
