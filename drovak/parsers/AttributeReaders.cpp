/*
 * Reads attributes of libxml2 elements as text, unsigned numbers or doubles, and throws a
 * trelkin::ParseError when a value cannot be used. Both number readers fetch their text through
 * readStringAttribute, so a missing attribute fails there before any parsing. describeNode
 * supplies the part of the messages that says which element was being read.
 */
#include "drovak/parsers/AttributeReaders.h"

#include "drovak/numbers/NumberText.h"
#include "drovak/xmlinput/XmlNames.h"

#include "trelkin-1.5/src/ParseError.h"

#include <cctype>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace drovak {

namespace {

// The cast is needed because isspace is undefined for negative values other than EOF, and the
// bytes of a non-ASCII character are negative where char is signed.
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Gives the position of the first character that is not blank, or text.size() for an empty or
// blank text, which is how the number readers recognise one.
std::size_t skipBlanks(const std::string& text) {
    std::size_t position = 0;
    while (position < text.size() && isBlank(text[position])) ++position;
    return position;
}

[[noreturn]] void notANumber(const xmlNode& element, const char* name, const std::string& text) {
    throw trelkin::ParseError("[ERROR] String is not a number: \"" + text + "\" in attribute \"" + std::string(name) +
                              "\" of " + describeNode(element));
}

}  // namespace

// libxml2 stores 65535 for every line from there on (and xmlGetLineNo then
// guesses from the neighbours), so only lines below it are given.
std::string describeNode(const xmlNode& node) {
    std::string what;
    switch (node.type) {
        case XML_ELEMENT_NODE: what = "element \"" + elementName(node) + "\""; break;
        case XML_COMMENT_NODE: what = "a comment, not an element,"; break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: what = "a text, not an element,"; break;
        default: what = "a node that is not an element,"; break;
    }
    if (node.line > 0 && node.line < 65535) what += " on line " + std::to_string(node.line);
    return what;
}

bool hasAttribute(const xmlNode& element, const char* name) { return hasPlainAttribute(element, name); }

std::string readStringAttribute(const xmlNode& element, const char* name) {
    std::optional<std::string> value = plainAttribute(element, name);
    if (!value) {
        throw trelkin::ParseError("[ERROR] Attribute not found: \"" + std::string(name) + "\" of " +
                                  describeNode(element));
    }
    return std::move(*value);
}

unsigned readIntAttribute(const xmlNode& element, const char* name) {
    const std::string text = readStringAttribute(element, name);
    const unsigned long long limit = std::numeric_limits<unsigned>::max();
    const std::string what = "[ERROR] Attribute \"" + std::string(name) + "\" of " + describeNode(element) + " is ";
    const std::string range = "a number from 0 to " + std::to_string(limit);
    std::size_t position = skipBlanks(text);
    // Read as 0, it would be an index that the dump never gave.
    if (position == text.size()) throw trelkin::ParseError(what + "empty, not " + range);
    // A minus is stepped over rather than refused at once, so that "-5" is reported as out of
    // range and "-x" as not a number. "-0" is out of range too.
    const bool negative = text[position] == '-';
    if (negative || text[position] == '+') ++position;
    const std::size_t digits = position;
    while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position])) != 0) ++position;
    // Refuses a text without digits and one with anything after them, even a blank, as in "7 ".
    if (position == digits || position != text.size()) notANumber(element, name, text);
    // strtoul would wrap "-1" round to the largest value and clip overlong
    // numbers; both are refused here.
    unsigned long long value = 0;
    bool inRange = !negative;
    // Stopping at the first value above the limit keeps the wider type from overflowing, however
    // many digits follow. With a 32-bit unsigned, 4294967295 passes and 4294967296 ends the loop.
    for (std::size_t i = digits; i < text.size() && inRange; ++i) {
        value = value * 10 + unsigned(text[i] - '0');
        inRange = value <= limit;
    }
    if (!inRange) throw trelkin::ParseError(what + "not " + range + ": \"" + text + "\"");
    return unsigned(value);
}

double readDoubleAttribute(const xmlNode& element, const char* name) {
    const std::string text = readStringAttribute(element, name);
    // Must come before strtod, which converts nothing in a blank text and leaves end at begin,
    // just as for a malformed number.
    if (skipBlanks(text) == text.size()) return 0.0;
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // strtod stops at the first character it cannot use, so "1.5x" leaves end at the "x" and is
    // refused.
    if (end == begin || *end != '\0') notANumber(element, name, text);
    // Read as 0, a number that is not 0 would turn into another value: a
    // rate that never fires, a state set that leaves states out.
    if (value == 0 && hasNonZeroDigit(text)) {
        throw trelkin::ParseError("[ERROR] Attribute \"" + std::string(name) + "\" of " + describeNode(element) +
                                  " is a number too close to 0 for a double, which would read it as 0: \"" + text +
                                  "\"");
    }
    return value;
}

std::string elementName(const xmlNode& element) { return expandedName(element); }

}  // namespace drovak
