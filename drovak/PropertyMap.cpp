/*
 * Keeps the formulas and the conversion records of properties in two maps that share the same
 * keys. Only add creates keys, and it fills both maps together, so the other methods can tell from
 * either map whether a property exists. Records can therefore be added only after their property.
 */
#include "drovak/PropertyMap.h"

#include "drovak/outputs/RequestedOutputTypes.h"

#include <cassert>
#include <iostream>

PropertyMap::PropertyMap(const LabelMap& labelMap) : mLabelMap(&labelMap) {
    // Records name their formats; the names must be known before the first
    // record is read or written.
    RequestedOutputTypes::initialize();
}

int PropertyMap::add(unsigned key, const std::string& formulaText) {
    if (mPropertyMap.count(key) > 0) {
        std::cerr << "Adding a property with a key that already exists" << std::endl;
        return -1;
    }
    // The formula is resolved against the labels held at this moment, so the label map must be
    // filled first. Parsing before either insertion leaves both maps untouched on failure.
    sevrin::Formula formula(formulaText, mLabelMap->getLabelToIdMap());
    if (formula.empty()) return -2;
    mPropertyMap.emplace(key, std::make_pair(formulaText, formula));
    mRecords.emplace(key, PropertyRecord());
    return 0;
}

sevrin::Formula PropertyMap::getProperty(unsigned key) const {
    assert(mPropertyMap.count(key) > 0);
    // Where assertions are compiled out, at() still raises std::out_of_range for an unknown key.
    return mPropertyMap.at(key).second;
}

bool PropertyMap::contains(unsigned key) const { return mPropertyMap.count(key) > 0; }

int PropertyMap::checkProperty(unsigned key, OutputFormatType type) const {
    const auto record = mRecords.find(key);
    if (record == mRecords.end()) return 3;
    if (record->second.getCompatibles().count(type) > 0) return 0;
    if (record->second.getIncompatibles().count(type) > 0) return 1;
    return 2;
}

bool PropertyMap::addSuccesfulRecord(unsigned key, OutputFormatType type, const std::string& basename) {
    const auto record = mRecords.find(key);
    if (record == mRecords.end()) return false;
    // The outcome of addCompatible is not passed on: for a known key the result is true even when
    // the format was refused as already failed.
    record->second.addCompatible(type, basename);
    return true;
}

bool PropertyMap::addUnsuccesfulRecord(unsigned key, OutputFormatType type, unsigned status) {
    // Status 0 would be written back as a produced format.
    assert(status != 0);
    const auto record = mRecords.find(key);
    if (record == mRecords.end()) return false;
    record->second.addIncompatible(type, status);
    return true;
}

void PropertyMap::writeRecordsToFile(std::ostream& stream) const {
    // A property without any record writes no line.
    for (const auto& entry : mRecords) {
        for (const auto& produced : entry.second.getCompatibles()) {
            stream << entry.first << ",0," << RequestedOutputTypes::outputFormatTypeToString(produced.first) << ','
                   << produced.second << '\n';
        }
        for (const auto& failed : entry.second.getIncompatibles()) {
            // The blank stands where a base name would be and keeps the line at four fields, as
            // the record parser demands.
            stream << entry.first << ',' << failed.second << ','
                   << RequestedOutputTypes::outputFormatTypeToString(failed.first) << ", \n";
        }
    }
}
