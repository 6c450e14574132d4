/*
 * Files each format under success or failure. Each add method looks in the other map first, so no
 * format is in both, and emplace leaves an existing entry as it is while still returning true.
 */
#include "drovak/PropertyRecord.h"

#include <iostream>

bool PropertyRecord::addIncompatible(OutputFormatType type, unsigned status) {
    if (mCompatibles.count(type) > 0) {
        std::cerr << "Adding incompatible OutputType unexpected, as it is already marked compatible." << std::endl;
        return false;
    }
    mIncompatibles.emplace(type, status);
    return true;
}

bool PropertyRecord::addCompatible(OutputFormatType type, const std::string& basename) {
    if (mIncompatibles.count(type) > 0) {
        std::cerr << "Adding compatible OutputType unexpected, as it is already marked incompatible." << std::endl;
        return false;
    }
    mCompatibles.emplace(type, basename);
    return true;
}
