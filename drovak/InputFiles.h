#ifndef DROVAK_INPUTFILES_H
#define DROVAK_INPUTFILES_H

// The model a record file names, as the files to read it from. Every parse
// reads the files again and builds the chain on a decision-diagram manager
// of its own, so chains of two parses are independent of each other (and
// cannot be composed with each other). Paths are kept as given; relative
// ones are opened from the current directory.
//
// The readers' failures pass through parse unchanged: a decision-diagram
// dump raises trelkin::ParseError, a fault tree ends the process with the
// reader's status; either refuses a rate, or the total rate out of a state,
// past the largest double. Such a rate that a later minimisation of the
// chain adds up is raised, naming the file: a trelkin::ParseError for a
// dump, a DftInputError for a fault tree.

#include "drovak/outputs/LabelMap.h"

#include "sevrin/ImcInterface.h"

#include <memory>
#include <string>
#include <vector>

namespace drovak {

class InputFiles {
public:
    virtual ~InputFiles();

    // A new chain owned by the caller.
    virtual sevrin::ImcInterface* parse(const LabelMap& labels) const = 0;
    virtual std::unique_ptr<InputFiles> clone() const = 0;
    // The files read, as given.
    virtual std::vector<std::string> getPaths() const = 0;

    // The text after the last "." of the whole path (a directory's dot
    // counts too); empty when there is none or the path ends with it.
    static std::string getExtension(const std::string& path);
};

// One decision-diagram dump. Its atomic propositions are the simple labels.
class SMVFiles : public InputFiles {
public:
    bool setFiles(const std::string& dumpPath);
    const std::string& getPath() const { return mPath; }

    // Every action of the chain is hidden.
    sevrin::ImcInterface* parse(const LabelMap& labels) const override;
    std::unique_ptr<InputFiles> clone() const override;
    std::vector<std::string> getPaths() const override;

private:
    std::string mPath;
};

// A fault tree (".xml") and its rates file (".rates_map"). Its elements are
// labelled by their names as input labels.
class DFTFiles : public InputFiles {
public:
    // The extensions that tell the two files apart.
    static constexpr const char* kTreeExtension = "xml";
    static constexpr const char* kRatesExtension = "rates_map";

    // The two files in either order, told apart by their extensions
    // (compared exactly). Other extensions are reported on standard error
    // and change nothing (false).
    bool setFiles(const std::string& first, const std::string& second);
    const std::string& getTreePath() const { return mTreePath; }
    const std::string& getRatesPath() const { return mRatesPath; }

    sevrin::ImcInterface* parse(const LabelMap& labels) const override;
    std::unique_ptr<InputFiles> clone() const override;
    std::vector<std::string> getPaths() const override;

private:
    std::string mTreePath;
    std::string mRatesPath;
};

}  // namespace drovak

#endif
