#include "drovak/outputs/CreateOutput.h"

#include "drovak/outputs/DOTOutput.h"
#include "drovak/outputs/IMCOutput.h"
#include "drovak/outputs/MRMCOutput.h"

#include <boost/filesystem.hpp>

#include <cassert>
#include <cerrno>
#include <cstdio>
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
        // A device or a FIFO that the file was written into stays.
        boost::system::error_code error;
        const fs::file_type type = fs::symlink_status(stream->getPath(), error).type();
        if (type == fs::regular_file || type == fs::symlink_file) std::remove(stream->getPath().c_str());
    }
    mOpenedFiles.clear();
}

bool CreateOutput::checkDirectory(const std::string& folder) {
    boost::system::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) return true;
        std::cerr << "Not a valid directory: " << folder << ": " << std::strerror(ENOTDIR) << std::endl;
        return false;
    }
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
