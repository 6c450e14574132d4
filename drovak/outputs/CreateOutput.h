#ifndef DROVAK_OUTPUTS_CREATEOUTPUT_H
#define DROVAK_OUTPUTS_CREATEOUTPUT_H

#include "drovak/imc_output/ChainSections.h"
#include "drovak/outputs/OutputFileStream.h"
#include "drovak/outputs/OutputFormatType.h"
#include "drovak/outputs/RunFiles.h"

#include "sevrin/Formula.h"
#include "sevrin/ImcInterface.h"

#include <memory>
#include <string>
#include <vector>

// Base of the writers that turn a chain into the files of one output format.
// A writer is used for one attempt: createFiles, writeOutput and closeFiles
// once each. It never owns the chain. Files are named by the base name and
// the format's extensions; they replace their old files only once every one
// of them has been written completely, and a writer deleted before
// closeFiles leaves the old files as they were.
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
    // Closes the files and, once all are complete, puts each in place of its
    // old file; false when any of them was not written completely or could
    // not take its old file's place, which is reported on standard error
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

    // The files of the run, which no file of the writer may be written over,
    // and to which its files are added once written; none by default. Not
    // owned; it must outlive the writer.
    void setRunFiles(RunFiles* files);

    // Abandons the files not yet in place: their old files stay as they
    // were. A file that already took its old file's place stays new.
    void discardOpenedFiles();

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
    // takes no new file. A path that is the same file as another that the
    // writer opened, or as one of the run's files, is not written: its
    // reason is "is the same file as " + the other path + ", which the run
    // also writes" (or "reads").
    bool openFile(const std::string& path, const std::string& extension, OutputFileStream& stream);
    // Finishes every opened file and, when all are complete, puts them in
    // place of their old files in the order opened, stopping at the first
    // that the system refuses. Whether all were put in place; a file that
    // was not is reported on standard error: "Could not write " + path +
    // ": " + the system's reason.
    bool closeOpenedFiles();

private:
    OutputFormatType mType;
    std::string mBaseName;
    RunFiles* mRunFiles = nullptr;
    // Streams of the derived writer, which outlive every call of the base.
    std::vector<OutputFileStream*> mOpenedFiles;
};

#endif
