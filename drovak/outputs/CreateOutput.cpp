/*
 * Holds what the writers of the output formats share: making the folder, opening files, and
 * putting them in place together. A derived writer passes its streams to openFile, which keeps
 * pointers to those that it accepts; closeOpenedFiles later finishes and commits exactly these,
 * and discardOpenedFiles gives them up. When run files are set, each new file is compared with
 * them on opening and added to them after its commit. The factory maps a format to its writer.
 */
#include "drovak/outputs/CreateOutput.h"

#include "drovak/outputs/DOTOutput.h"
#include "drovak/outputs/IMCOutput.h"
#include "drovak/outputs/MRMCOutput.h"
#include "drovak/outputs/PathWalk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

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
            // exit does not return, so this branch needs no return value.
            std::exit(50);
    }
}

OutputFormatType CreateOutput::getType() const { return mType; }

void CreateOutput::setBaseName(unsigned number) { mBaseName = "rudiz2uve_" + std::to_string(number); }

const std::string& CreateOutput::getBaseName() const { return mBaseName; }

void CreateOutput::setRunFiles(RunFiles* files) { mRunFiles = files; }

void CreateOutput::discardOpenedFiles() {
    for (OutputFileStream* stream : mOpenedFiles) stream->discard();
    // With the list empty, a later closeOpenedFiles has nothing left to commit.
    mOpenedFiles.clear();
}

// Each pass walks the path and judges what it finds; only a missing folder leads to an attempt to
// make it and another pass. A missing folder thus normally takes two passes: the first makes it,
// the second finds the directory and returns true.
bool CreateOutput::checkDirectory(const std::string& folder) {
    // Another process may remove the folder as often as it is made.
    for (int tries = 0;; ++tries) {
        WalkedPath found;
        std::string refused;
        const int error = PathWalk::walk(folder, PathWalk::FOLLOW_LAST_LINK, "entered", found, refused);
        if (!refused.empty()) {
            std::cerr << "Not a valid directory: " << folder << ": " << refused << ": " << std::strerror(error)
                      << std::endl;
            return false;
        }
        if (error == 0 && found.exists()) {
            if (S_ISDIR(found.status.st_mode)) return true;
            std::cerr << "Not a valid directory: " << folder << ": " << std::strerror(ENOTDIR) << std::endl;
            return false;
        }
        // A link that leads nowhere would have the folder made in its place
        // refused as one that exists.
        if (error == 0 && found.throughLink) {
            std::cerr << "Failed creating a directory: " << folder << ": is a symbolic link that points nowhere"
                      << std::endl;
            return false;
        }
        // Made in the folder that was walked, and then walked to, so that
        // what is used is checked, whoever made it.
        int makeError = error;
        // mkdirat works relative to the folder already walked to, so the path is not resolved a
        // second time, and it makes a single level. The process's umask still reduces the mode
        // 0777.
        if (makeError == 0 && ::mkdirat(found.folder.get(), found.name.c_str(), 0777) != 0) makeError = errno;
        // EEXIST means that the name appeared after the walk, so the next pass judges what is
        // there now. From the 101st pass on it is reported like any other error, which ends the
        // loop.
        if (makeError == EEXIST && tries < 100) makeError = 0;
        if (makeError != 0) {
            std::cerr << "Failed creating a directory: " << folder << ": " << std::strerror(makeError) << std::endl;
            return false;
        }
    }
}

bool CreateOutput::createAndOpenFile(const std::string& folder, const std::string& extension,
                                     OutputFileStream& stream) {
    return openFile(PathWalk::join(folder, mBaseName + extension), extension, stream);
}

// The stream is opened before the comparison because its identity is taken from the open stream.
// It joins mOpenedFiles only after passing, so a refused file is never committed.
bool CreateOutput::openFile(const std::string& path, const std::string& extension, OutputFileStream& stream) {
    assert(!stream.is_open());
    const auto refuse = [&](const std::string& reason) {
        std::cerr << "The " << extension << "-output-file could not be opened: " << path << ": " << reason
                  << std::endl;
        return false;
    };
    if (!stream.open(path)) return refuse(stream.getErrorText());
    // Two outputs that are one file would leave only the last one's text.
    std::string clash = mRunFiles != nullptr ? mRunFiles->clashOf(path, stream.getIdentity()) : "";
    for (const OutputFileStream* opened : mOpenedFiles) {
        // The first clash found is kept as the reason, and one with the run's files comes before
        // one with the writer's own.
        if (clash.empty() && opened->getIdentity().isSameFile(stream.getIdentity())) {
            clash = "is the same file as " + opened->getPath() + ", which the run also writes";
        }
    }
    if (!clash.empty()) {
        // The stream is not yet in mOpenedFiles, so discardOpenedFiles would not reach it.
        stream.discard();
        return refuse(clash);
    }
    mOpenedFiles.push_back(&stream);
    return true;
}

// Works in two rounds, finishing every file and then committing, so that one incomplete file keeps
// all the old files in place.
bool CreateOutput::closeOpenedFiles() {
    const auto report = [](const OutputFileStream& stream) {
        std::cerr << "Could not write " << stream.getPath() << ": " << stream.getErrorText() << std::endl;
        return false;
    };
    // Every file is finished, whatever became of the others, so that each
    // failure is reported.
    bool finished = true;
    for (OutputFileStream* stream : mOpenedFiles) {
        if (!stream->finish()) finished = report(*stream);
    }
    if (!finished) return false;
    for (OutputFileStream* stream : mOpenedFiles) {
        // Commits already made are not undone: if the second of three fails, the first file is new
        // and recorded in the run's files, and the third is not tried.
        if (!stream->commit()) return report(*stream);
        if (mRunFiles != nullptr) mRunFiles->addWritten(stream->getPath());
    }
    return true;
}
