#include "drovak/outputs/CreateOutput.h"

#include "drovak/outputs/DOTOutput.h"
#include "drovak/outputs/IMCOutput.h"
#include "drovak/outputs/MRMCOutput.h"

#include <boost/filesystem.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace fs = boost::filesystem;

CreateOutput::CreateOutput(OutputFormatType type) : mType(type), mBaseName("base") {}

CreateOutput::~CreateOutput() = default;

void CreateOutput::setFormula(const sevrin::Formula&) {}

bool CreateOutput::isSupported(const sevrin::ImcInterface&) const { return true; }

std::unique_ptr<CreateOutput> CreateOutput::initialize(OutputFormatType type) {
    switch (type) {
        case OFT_MRMC:
            return std::make_unique<MRMCOutput>();
        case OFT_IMCA:
            return std::make_unique<IMCAOutput>();
        case OFT_DOT:
            return std::make_unique<DOTOutput>();
        case OFT_IR:
            return std::make_unique<IROutput>();
        default:
            std::cerr << "Create output for invalid type.\n";
            std::exit(50);
    }
}

OutputFormatType CreateOutput::getType() const { return mType; }

void CreateOutput::setBaseName(unsigned number) { mBaseName = "rudiz2uve_" + std::to_string(number); }

const std::string& CreateOutput::getBaseName() const { return mBaseName; }

void CreateOutput::removeOpenedFiles() {
    for (OutputFileStream* stream : mOpenedFiles) {
        stream->discard();
        // Only a plain file goes: a link stays, and so does what it points
        // to, as does a device or a FIFO that the file was written into.
        struct stat entry;
        if (::lstat(stream->getPath().c_str(), &entry) == 0 && S_ISREG(entry.st_mode)) {
            ::unlink(stream->getPath().c_str());
        }
    }
    mOpenedFiles.clear();
}

bool CreateOutput::checkDirectory(const std::string& folder) {
    struct stat entry;
    if (::stat(folder.c_str(), &entry) == 0) {
        if (S_ISDIR(entry.st_mode)) return true;
        std::cerr << "Not a valid directory: " << folder << ": " << std::strerror(ENOTDIR) << std::endl;
        return false;
    }
    // A link that leads nowhere would have the folder made in its place
    // refused as one that exists.
    const int statError = errno;
    if (::lstat(folder.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        std::cerr << "Failed creating a directory: " << folder << ": "
                  << (statError == ENOENT ? std::string("is a symbolic link that points nowhere")
                                          : std::strerror(statError))
                  << std::endl;
        return false;
    }
    boost::system::error_code error;
    fs::create_directory(folder, error);
    if (error) {
        std::cerr << "Failed creating a directory: " << folder << ": " << error.message() << std::endl;
        return false;
    }
    return true;
}

bool CreateOutput::createAndOpenFile(const std::string& folder, const std::string& extension,
                                     OutputFileStream& stream) {
    return openFile((fs::path(folder) / (mBaseName + extension)).string(), extension, stream);
}

bool CreateOutput::openFile(const std::string& path, const std::string& extension, OutputFileStream& stream) {
    assert(!stream.is_open());
    if (!stream.open(path)) {
        std::cerr << "The " << extension << "-output-file could not be opened: " << path << ": "
                  << stream.getErrorText() << std::endl;
        return false;
    }
    mOpenedFiles.push_back(&stream);
    return true;
}

bool CreateOutput::closeFile(OutputFileStream& stream) {
    if (!stream.is_open()) return !stream.fail();
    if (stream.close()) return true;
    std::cerr << "Could not write " << stream.getPath() << ": " << stream.getErrorText() << std::endl;
    return false;
}
