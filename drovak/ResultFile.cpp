#include "drovak/ResultFile.h"

#include "drovak/outputs/OutputFileStream.h"

#include <boost/filesystem.hpp>

#include <unistd.h>

#include <iostream>

namespace fs = boost::filesystem;

namespace drovak {

namespace {

// The file that the path names: a link is followed, so that the result goes
// where the link points and the link stays.
fs::path fileBehind(const fs::path& path) {
    boost::system::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
    const fs::path target = fs::canonical(path, error);
    return error ? path : target;
}

// Whether the file at the path could be opened for writing, as the result
// file could when it was written in place.
bool canBeWritten(const fs::path& path) {
    boost::system::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return true;
    return !fs::is_directory(status) && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

ResultFile::ResultFile(const std::string& workingDirectory, const std::string& fileName)
    : mPath(workingDirectory + "/" + fileName) {}

bool ResultFile::writeResultFile(const Intermediates& intermediates, const PropertyMap& propertyMap) const {
    // Written beside the old file and renamed over it, so that a failure
    // leaves the old file whole.
    const fs::path target = fileBehind(mPath);
    const fs::path temporary = target.parent_path() / fs::unique_path(target.filename().string() + ".%%%%%%%%.tmp");
    OutputFileStream file;
    if (!canBeWritten(target) || !file.open(temporary.string())) {
        std::cerr << "Could not open results file" << std::endl;
        return false;
    }
    file << "#INTERMEDIATE\n";
    intermediates.writeIrsToFile(file);
    file << "#RECORDS\n";
    propertyMap.writeRecordsToFile(file);

    boost::system::error_code error;
    std::string failure;
    if (!file.close()) {
        failure = file.getErrorText();
    } else {
        // The new file gets the permissions of the one it replaces.
        const fs::file_status old = fs::status(target, error);
        if (fs::exists(old)) fs::permissions(temporary, old.permissions(), error);
        fs::rename(temporary, target, error);
        if (error) failure = error.message();
    }
    if (failure.empty()) return true;
    std::cerr << "Could not write results file " << mPath << ": " << failure << std::endl;
    fs::remove(temporary, error);
    return false;
}

}  // namespace drovak
