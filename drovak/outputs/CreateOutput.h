#ifndef DROVAK_OUTPUTS_CREATEOUTPUT_H
#define DROVAK_OUTPUTS_CREATEOUTPUT_H

#include "drovak/imc_output/ChainSections.h"
#include "drovak/outputs/OutputFileStream.h"
#include "drovak/outputs/OutputFormatType.h"

#include "sevrin/Formula.h"
#include "sevrin/ImcInterface.h"

#include <memory>
#include <string>
#include <vector>

// Base of the writers that turn a chain into the files of one output format.
// A writer is used for one attempt: createFiles, writeOutput and closeFiles
// once each. It never owns the chain. Files are named by the base name and
// the format's extensions; each replaces its old file only once it has been
// written completely, and a writer deleted before closeFiles leaves the old
// files as they were.
class CreateOutput {
public:
    // The base name is "base" until setBaseName.
    explicit CreateOutput(OutputFormatType type);
    virtual ~CreateOutput();
    CreateOutput(const CreateOutput&) = delete;
    CreateOutput& operator=(const CreateOutput&) = delete;

    // Opens the format's files in the folder, creating the folder (not its
    // parents) when it is missing; false when that fails, reported on
    // standard error with the folder or file and the system's reason.
    virtual bool createFiles(const std::string& folder) = 0;
    virtual bool writeOutput(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames) = 0;
    // Closes the files, putting each in place of its old file; false when any
    // of them was not written completely, which is reported on standard error
    // with the file and the reason.
    virtual bool closeFiles() = 0;
    virtual void setFormula(const sevrin::Formula& formula);
    virtual bool isSupported(const sevrin::ImcInterface& chain) const;

    // A new writer for the format; any value other than a single format ends
    // the program with exit code 50.
    static std::unique_ptr<CreateOutput> initialize(OutputFormatType type);

    OutputFormatType getType() const;
    // "rudiz2uve_" followed by the number.
    void setBaseName(unsigned number);
    const std::string& getBaseName() const;

    // Abandons the files still open and removes every plain file that this
    // writer opened, old or new, so that a failed attempt leaves nothing
    // behind that could pass for its result. Links stay, and so does what
    // they point to; so do devices and FIFOs.
    void removeOpenedFiles();

protected:
    // True when the folder is a directory or could be created; reported on
    // standard error otherwise: "Not a valid directory: " or "Failed creating
    // a directory: ", the folder, ": " and the system's reason, or that the
    // folder is a link that points nowhere.
    static bool checkDirectory(const std::string& folder);
    // Opens base name + extension in the folder.
    bool createAndOpenFile(const std::string& folder, const std::string& extension, OutputFileStream& stream);
    // Starts writing the path; reported on standard error when that fails:
    // "The " + extension + "-output-file could not be opened: " + path + ": "
    // + the system's reason, after the folder when it is the folder that
    // takes no new file.
    bool openFile(const std::string& path, const std::string& extension, OutputFileStream& stream);
    // Closes the stream when it is open; whether everything written reached
    // the file. A file that did not get everything is reported on standard
    // error: "Could not write " + path + ": " + the system's reason.
    static bool closeFile(OutputFileStream& stream);

private:
    OutputFormatType mType;
    std::string mBaseName;
    // Streams of the derived writer, which outlive every call of the base.
    std::vector<OutputFileStream*> mOpenedFiles;
};

#endif
