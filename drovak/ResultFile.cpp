#include "drovak/ResultFile.h"

#include <fstream>
#include <iostream>

namespace drovak {

ResultFile::ResultFile(const std::string& workingDirectory, const std::string& fileName)
    : mPath(workingDirectory + "/" + fileName) {}

bool ResultFile::writeResultFile(const Intermediates& intermediates, const PropertyMap& propertyMap) const {
    std::ofstream file(mPath, std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        std::cerr << "Could not open results file" << std::endl;
        return false;
    }
    file << "#INTERMEDIATE\n";
    intermediates.writeIrsToFile(file);
    file << "#RECORDS\n";
    propertyMap.writeRecordsToFile(file);
    file.close();
    if (file.fail()) {
        std::cerr << "Could not write results file" << std::endl;
        return false;
    }
    return true;
}

}  // namespace drovak
