#ifndef DROVAK_OUTPUTS_LABELMAP_H
#define DROVAK_OUTPUTS_LABELMAP_H

#include <map>
#include <string>

// The two names of every label and its id in the chains. An input label is
// the name that formulas, fault trees and intermediate files use; a simple
// label the name that decision-diagram dumps and the requested output files
// use. Ids are 0, 1, 2, ... in the order in which input labels are added.
// Copied by value.
class LabelMap {
public:
    // Gives the input label the next id, paired with the simple label. A
    // repeated input label keeps its first pairing: the call is reported on
    // standard error and changes nothing (false).
    bool add(const std::string& inputLabel, const std::string& simpleLabel);

    const std::map<std::string, unsigned>& getLabelToIdMap() const;
    const std::map<unsigned, std::string>& getIdToSimpleLabelMap() const;
    unsigned size() const;

    // Simple label -> id. Two ids with one simple label end the program with
    // exit code 1.
    std::map<std::string, unsigned> getSimpleLabelToIdMap() const;
    std::map<unsigned, std::string> getIdToInputLabelMap() const;

private:
    std::map<std::string, unsigned> mInputLabelToId;
    std::map<unsigned, std::string> mIdToSimpleLabel;
};

#endif
