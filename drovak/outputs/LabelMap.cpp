/*
 * Pairs input labels with simple labels through a shared id, held in two maps that add fills
 * together or not at all, so that both have the same size. The reverse maps are built anew on each
 * call and returned by value. Input labels are kept unique on adding, whereas a repeated simple
 * label is accepted there and ends the program once the map from simple labels to ids is asked
 * for.
 */
#include "drovak/outputs/LabelMap.h"

#include <cstdlib>
#include <iostream>

bool LabelMap::add(const std::string& inputLabel, const std::string& simpleLabel) {
    const auto held = mInputLabelToId.find(inputLabel);
    if (held != mInputLabelToId.end()) {
        // Giving the pair an id of its own would shift the simple labels of
        // every later input label.
        std::cerr << "[WARNING] The input label '" << inputLabel << "' is listed again; its mapping to '"
                  << simpleLabel << "' is ignored and it stays mapped to '" << mIdToSimpleLabel.at(held->second)
                  << "'.\n";
        return false;
    }
    // Taken before the insertion, so the size is the first free id: with ids 0 and 1 given, the
    // next is 2.
    const unsigned id = size();
    mInputLabelToId.emplace(inputLabel, id);
    mIdToSimpleLabel.emplace(id, simpleLabel);
    return true;
}

const std::map<std::string, unsigned>& LabelMap::getLabelToIdMap() const { return mInputLabelToId; }

const std::map<unsigned, std::string>& LabelMap::getIdToSimpleLabelMap() const { return mIdToSimpleLabel; }

unsigned LabelMap::size() const { return unsigned(mInputLabelToId.size()); }

std::map<std::string, unsigned> LabelMap::getSimpleLabelToIdMap() const {
    std::map<std::string, unsigned> simpleLabelToId;
    for (const auto& entry : mIdToSimpleLabel) {
        // On a repeat, emplace leaves the entry of the lower id in place and points to it, which
        // lets the message name both.
        const auto held = simpleLabelToId.emplace(entry.second, entry.first);
        if (!held.second) {
            const std::map<unsigned, std::string> inputLabels = getIdToInputLabelMap();
            std::cerr << "Same label descriptors pointing to different id. The simple label '" << entry.second
                      << "' is that of the input labels '" << inputLabels.at(held.first->second) << "' (id "
                      << held.first->second << ") and '" << inputLabels.at(entry.first) << "' (id " << entry.first
                      << ")." << std::endl;
            std::exit(1);
        }
    }
    return simpleLabelToId;
}

std::map<unsigned, std::string> LabelMap::getIdToInputLabelMap() const {
    std::map<unsigned, std::string> idToInputLabel;
    // No entry is lost in turning the map round, as add gives each id once.
    for (const auto& entry : mInputLabelToId) idToInputLabel.emplace(entry.second, entry.first);
    return idToInputLabel;
}
