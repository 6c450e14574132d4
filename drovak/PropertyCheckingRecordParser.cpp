/*
 * Reads a record file from top to bottom, one line at a time, and turns it into a model source, a
 * label map and a property map with its records. The order of the sections carries the
 * dependencies: the type decides how many model lines follow, the labels must be known before a
 * formula is read, and the properties before a record can refer to them. A section of open length
 * finds its end only by reading the next header, so its method returns that header for parse to
 * check. Errors go through parse_error, and the code after such a call relies on it not returning.
 */
#include "drovak/PropertyCheckingRecordParser.h"

#include "drovak/outputs/PathWalk.h"
#include "drovak/outputs/RequestedOutputTypes.h"


#include <limits>
#include <vector>

namespace drovak {

namespace {

// Every piece between the delimiters, also an empty one at either end.
std::vector<std::string> cutAt(const std::string& text, char delimiter) {
    // The number of pieces is one more than the number of delimiters, so "a.xml:" gives "a.xml"
    // and "", and a text without a delimiter comes back whole as the single piece.
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = text.find(delimiter, start)) != std::string::npos; start = end + 1) {
        pieces.push_back(text.substr(start, end - start));
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// A line that starts with '#' ends its section whatever follows the sign, so neither a label line
// nor a formula can begin with it.
bool isHeader(const std::string& line) { return !line.empty() && line[0] == '#'; }

}  // namespace

PropertyCheckingRecordParser::PropertyCheckingRecordParser(const std::string& workingDirectory)
    : mWorkingDirectory(workingDirectory) {}

bool PropertyCheckingRecordParser::parse(const std::string& path) {
    openFile(path);
    change_mode(getLine(), "#TYPE");
    setType(getLine());
    change_mode(getLine(), "#MODEL");
    parseModelFiles();
    change_mode(getLine(), "#BASEFOLDER");
    mBaseFolder = resolve(getLine());
    // The base folder has to be set by now, as parseIntermediates passes it on to mIntermediates.
    change_mode(getLine(), "#INTERMEDIATE");
    // When the file ends inside a section, the empty text arrives here in place of the header.
    change_mode(parseIntermediates(), "#LABEL_MAP");
    change_mode(parseLabelMap(), "#PROPERTY_MAP");
    change_mode(parsePropertyMap(), "#RECORDS");
    parseRecords();
    return true;
}

void PropertyCheckingRecordParser::setType(const std::string& line) {
    if (line == "DFT") {
        mType = DFT;
    } else if (line == "SMV") {
        mType = SMV;
    } else {
        // Read on as either type, the model could be converted as what it is not.
        parse_error("Error parsing type: " + line + " is not a valid type, expected DFT or SMV");
    }
}

// Needs mType from setType. Until this has run, mModel is null and getModel must not be called.
void PropertyCheckingRecordParser::parseModelFiles() {
    const unsigned lines = mType == DFT ? 2 : 1;
    std::vector<std::string> written;
    std::vector<std::string> names;
    for (unsigned i = 0; i < lines; ++i) {
        const std::vector<std::string> pieces = cutAt(getLine(), ':');
        // Only the text before the first ':' is used as the path; whatever follows on the line is
        // ignored.
        if (pieces.size() < 2) parse_error("Could not find ':' at end of filename");
        if (mType == DFT) checkFaultTreeExtension(pieces[0], written);
        written.push_back(pieces[0]);
        names.push_back(resolve(pieces[0]));
    }
    // The extensions were checked line by line, so the files are taken.
    if (mType == DFT) {
        // Two known extensions that differ can only be one of each, so setFiles accepts them in
        // either order.
        auto files = std::make_unique<DFTFiles>();
        files->setFiles(names[0], names[1]);
        mModel = std::move(files);
    } else {
        auto files = std::make_unique<SMVFiles>();
        files->setFiles(names[0]);
        mModel = std::move(files);
    }
}

void PropertyCheckingRecordParser::checkFaultTreeExtension(const std::string& file,
                                                           const std::vector<std::string>& before) const {
    const std::string extension = InputFiles::getExtension(file);
    const bool known = extension == DFTFiles::kTreeExtension || extension == DFTFiles::kRatesExtension;
    // At most one file comes before this one, so looking at the front is enough.
    const bool repeated = !before.empty() && InputFiles::getExtension(before.front()) == extension;
    if (known && !repeated) return;
    const std::string expected = std::string("; a fault tree is read from one '.") + DFTFiles::kTreeExtension +
                                 "' file and one '." + DFTFiles::kRatesExtension + "' file";
    if (!known) parse_error("Unexpected extension '" + extension + "' of the model file '" + file + "'" + expected);
    parse_error("The model files '" + before.front() + "' and '" + file + "' have the same extension '" + extension +
                "'" + expected);
}

std::string PropertyCheckingRecordParser::nextSectionLine() {
    while (good()) {
        std::string line = getLine();
        // Since empty lines are skipped here, callers can take an empty result as the end of the
        // file. A line of blanks is not empty and is handed on.
        if (!line.empty()) return line;
    }
    return std::string();
}

std::string PropertyCheckingRecordParser::parseIntermediates() {
    mIntermediates.setWorkingDirectory(mBaseFolder);
    for (std::string line = nextSectionLine(); !line.empty(); line = nextSectionLine()) {
        if (isHeader(line)) return line;
    }
    return std::string();
}

std::string PropertyCheckingRecordParser::parseLabelMap() {
    for (std::string line = nextSectionLine(); !line.empty(); line = nextSectionLine()) {
        if (isHeader(line)) return line;
        // With several colons the last one counts: "a:b:c" gives the input label "a:b" and the
        // simple label "c".
        const auto labels = cutAtLastColon(line);
        mLabelMap.add(labels.first, labels.second);
    }
    return std::string();
}

std::string PropertyCheckingRecordParser::parsePropertyMap() {
    for (std::string line = nextSectionLine(); !line.empty(); line = nextSectionLine()) {
        if (isHeader(line)) return line;
        const auto property = cutAtLastColon(line);
        const std::string& keyText = property.second;
        const unsigned key = readUnsigned(keyText, "Property key is not an unsigned number: ");
        // The cases have no break of their own, because parse_error leaves the switch by raising.
        switch (mPropertyMap.add(key, property.first)) {
            case -1:
                parse_error("Could not add property, key " + keyText + " was already used.");
            case -2:
                parse_error("Could not add property, property with index " + keyText + " could not be parsed.");
            default:
                break;
        }
    }
    return std::string();
}

void PropertyCheckingRecordParser::parseRecords() {
    // This section has no closing header: it runs to the end of the file, and a line starting with
    // '#' is refused as a record.
    for (std::string line = nextSectionLine(); !line.empty(); line = nextSectionLine()) {
        const std::vector<std::string> fields = cutAt(line, ',');
        // An empty last field still counts, so a failed attempt may leave out its base name but
        // not the comma before it. A base name with a comma in it makes a fifth field and is
        // refused.
        if (fields.size() != 4) parse_error("Expected records to be a comma-separated 4 tuple");
        const unsigned key = readUnsigned(fields[0], "Property key is not an unsigned number: ");
        const unsigned status = readUnsigned(fields[1], "Status is not an unsigned number: ");
        const OutputFormatType type = RequestedOutputTypes::stringToOFT(fields[2]);
        // A record under no format would be written back without a name.
        if (type == OFT_UNKNOWN) parse_error("Unknown output format: " + fields[2]);
        // Status 0 marks a produced format and keeps the base name; any other status marks a
        // failed one, whose last field is dropped. The result tells only whether the key is known,
        // not whether the record was taken.
        const bool known = status == 0 ? mPropertyMap.addSuccesfulRecord(key, type, fields[3])
                                       : mPropertyMap.addUnsuccesfulRecord(key, type, status);
        if (!known) parse_error("Records includes unknown property key");
    }
}

std::pair<std::string, std::string> PropertyCheckingRecordParser::cutAtLastColon(const std::string& line) const {
    const std::string::size_type colon = line.rfind(':');
    // The text after the colon may be empty: "a:" gives "a" and "". For a property, readUnsigned
    // then refuses the empty key.
    if (colon == std::string::npos || colon == 0) parse_error("Expected two labels separated by a ':'");
    return {line.substr(0, colon), line.substr(colon + 1)};
}

unsigned PropertyCheckingRecordParser::readUnsigned(const std::string& field, const std::string& what) const {
    const unsigned max = std::numeric_limits<unsigned>::max();
    if (field.empty()) parse_error(what + field);
    unsigned value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') parse_error(what + field);
        const unsigned digit = unsigned(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. With a maximum
        // of 4294967295 and a value of 429496729, the digit 5 passes (4294967290 / 10 is
        // 429496729), while 6 is refused (4294967289 / 10 is 429496728).
        if (value > (max - digit) / 10) parse_error(what + field);
        value = value * 10 + digit;
    }
    return value;
}

std::string PropertyCheckingRecordParser::resolve(const std::string& path) const {
    return PathWalk::join(mWorkingDirectory, path);
}

}  // namespace drovak
