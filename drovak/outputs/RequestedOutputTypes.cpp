/*
 * Turns the tool names of a comma list into format values and back, through two maps that all
 * objects share, one for each direction. Constructing the first object or calling initialize fills
 * both maps, so the static lookups find names only after that. Each object keeps its own list of
 * requested formats, which grows with every argument it parses.
 */
#include "drovak/outputs/RequestedOutputTypes.h"

#include "drovak/outputs/TextSplit.h"

#include <iostream>

std::map<std::string, OutputFormatType> RequestedOutputTypes::cmdlineMapping;
std::map<OutputFormatType, std::string> RequestedOutputTypes::oftStringMapping;
bool RequestedOutputTypes::initialized = false;

RequestedOutputTypes::RequestedOutputTypes() {
    if (!initialized) initialize();
}

void RequestedOutputTypes::initialize() {
    initialized = true;
    for (const auto& entry : {std::make_pair(std::string("mrmc"), OFT_MRMC), std::make_pair(std::string("imca"), OFT_IMCA),
                              std::make_pair(std::string("dot"), OFT_DOT)}) {
        // Neither insert nor emplace replaces a key that is already there, which is what makes a
        // repeated call harmless.
        cmdlineMapping.insert(entry);
        oftStringMapping.emplace(entry.second, entry.first);
    }
}

bool RequestedOutputTypes::parseCommandLineArgument(const std::string& text) {
    // For "dot,xyz,dot" the list gains OFT_DOT twice and "xyz" is only reported. The empty piece
    // in "dot,,imca" is looked up like the others and reported as unknown.
    for (const std::string& piece : drovak::split(text, ',')) {
        const auto type = cmdlineMapping.find(piece);
        if (type != cmdlineMapping.end()) {
            mRequestedTypes.push_back(type->second);
        } else {
            std::cout << "Warning, '" << piece << "' is an unknown tool.\n";
        }
    }
    return true;
}

std::vector<OutputFormatType> RequestedOutputTypes::listRequestedTypes() const { return mRequestedTypes; }

std::string RequestedOutputTypes::outputFormatTypeToString(OutputFormatType type) {
    const auto name = oftStringMapping.find(type);
    if (name == oftStringMapping.end()) {
        std::cerr << "unknown output" << std::endl;
        return "";
    }
    return name->second;
}

OutputFormatType RequestedOutputTypes::stringToOFT(const std::string& name) {
    const auto type = cmdlineMapping.find(name);
    if (type == cmdlineMapping.end()) {
        std::cerr << "unknown output type" << std::endl;
        return OFT_UNKNOWN;
    }
    return type->second;
}

bool RequestedOutputTypes::isKnownName(const std::string& name) { return cmdlineMapping.count(name) > 0; }

std::string RequestedOutputTypes::knownNames() {
    std::string names;
    for (const auto& entry : oftStringMapping) names += (names.empty() ? "" : ", ") + entry.second;
    return names;
}
