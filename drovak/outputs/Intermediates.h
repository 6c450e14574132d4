#ifndef DROVAK_OUTPUTS_INTERMEDIATES_H
#define DROVAK_OUTPUTS_INTERMEDIATES_H

#include "drovak/imc_output/ChainSections.h"
#include "drovak/outputs/LabelMap.h"
#include "drovak/outputs/RunFiles.h"

#include "sevrin/ImcInterface.h"

#include <boost/dynamic_bitset.hpp>

#include <map>
#include <ostream>
#include <string>

// The intermediate files of a run, one per label set that a converted property
// uses: each is the chain restricted to that label set, with labels named by
// their input labels. A label set has one bit per label id; all label sets of
// a run have the same length and are kept in the order of their value read
// as a number whose bit i weighs 2^i.
class Intermediates {
public:
    virtual ~Intermediates();

    // The folder of the intermediate files; a relative one is taken relative
    // to the process's current directory.
    void setWorkingDirectory(const std::string& folder);
    void setLabelMap(const LabelMap& labelMap);
    // The files of the run that no intermediate file may be written over;
    // none by default. Not owned.
    void setRunFiles(RunFiles* files);

    // Writes the intermediate file of the chain and records it for the label
    // set. A new label set gets the next file number (1 for the first of a
    // run); a label set already recorded keeps its file and name, which are
    // written again. Only label sets whose file was written are recorded: a
    // file that could not be written (reported by the writer) is not listed.
    // An empty label set ends the program with exit code 1.
    bool createIntermediateForLabelSet(const sevrin::ImcInterface& chain, const boost::dynamic_bitset<>& labelSet);
    // Writes an intermediate file under the next file number and returns its
    // base name, also when the file could not be written (reported by the
    // writer); nothing is recorded.
    std::string writeIrToFile(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames);
    // The number of recorded label sets.
    unsigned nrNonFullModelIrs() const;
    // Per recorded label set: the input labels of its ids in ascending id
    // order joined by ",", then ":" and the base name of its file.
    void writeIrsToFile(std::ostream& stream) const;

private:
    struct RecordedFile {
        unsigned fileNumber;
        std::string baseName;
    };

    // Writes the file under the number and gives its base name; whether it
    // was written.
    bool writeIrFile(const sevrin::ImcInterface& chain, const imc_output::LabelNames& labelNames, unsigned fileNumber,
                     std::string& baseName);

    std::string mWorkingDirectory;
    RunFiles* mRunFiles = nullptr;
    // The number of the next new label set's file; numbers of files that
    // were written are never handed out twice in a run.
    unsigned mNextFileNumber = 1;
    // Sets of equal length compare by their value.
    std::map<boost::dynamic_bitset<>, RecordedFile> mLabelSets;
    LabelMap mLabelMap;
};

#endif
