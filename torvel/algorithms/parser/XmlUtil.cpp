/*
 * Starts and stops Xerces by counted use and turns the content of DOM elements into C++ values.
 * initialize and clean share the count, and LibraryUse pairs the two calls over a scope. The
 * content readers take an element's whole text, convert it and pass a value that does not fit to
 * rejectContent, which throws with the caller's description. Text is transcoded to UTF-8 on the
 * way, except for tags and booleans, which are compared as UTF-16.
 */
#include "torvel/algorithms/parser/XmlUtil.h"

#include "torvel/algorithms/parser/ZarnXmlException.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cstdint>
#include <iostream>

namespace torvel {
namespace parser {
namespace util {

namespace {

// Uses granted and not yet given back. Two uses make it 2; the first clean leaves 1 and the
// library running, the second reaches 0 and stops it.
int initCount = 0;
bool started = false;

const XMLCh* const tagBoolTrue = u"True";
const XMLCh* const tagBoolFalse = u"False";

// The content converted by lexical_cast, or false when it does not convert.
template <class Number>
bool convert(const std::string& content, Number& value) {
    try {
        value = boost::lexical_cast<Number>(content);
        return true;
    } catch (const boost::bad_lexical_cast&) {
        return false;
    }
}

// Reads the content again, so the error shows the unconverted text. The noreturn attribute lets
// getBooleanContent end with this call and no return value.
[[noreturn]] void rejectContent(const xercesc::DOMElement* element, const std::string& expected,
                                const std::string& description) {
    throw ZarnXmlUnexpectedValueException(expected, getStringContent(element), description);
}

}  // namespace

bool initialize() {
    if (initCount > 0) {
        ++initCount;
        return true;
    }
    try {
        xercesc::XMLPlatformUtils::Initialize();
    } catch (const xercesc::XMLException& e) {
        // The library cannot transcode its own message when it did not start.
        std::cerr << "Error during initialization of Xerces! :\n";
        for (const XMLCh* c = e.getMessage(); c != nullptr && *c != 0; ++c) {
            std::cerr << (*c < 0x80 ? static_cast<char>(*c) : '?');
        }
        std::cerr << "\n";
        return false;
    }
    initCount = 1;
    started = true;
    return true;
}

void clean() {
    if (initCount == 0) {
        return;
    }
    if (--initCount == 0) {
        xercesc::XMLPlatformUtils::Terminate();
        started = false;
    }
}

bool xercesInitialized() { return started; }

LibraryUse::LibraryUse() : mGranted(initialize()) {}

LibraryUse::~LibraryUse() {
    // A use that was refused was not counted, so giving it back would take away somebody else's.
    if (mGranted) {
        clean();
    }
}

const xercesc::DOMElement* firstElement(const xercesc::DOMNode* node) {
    while (node != nullptr && node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) {
        node = node->getNextSibling();
    }
    // The loop ends only on null or an element node, so the cast holds; null stays null.
    return static_cast<const xercesc::DOMElement*>(node);
}

std::string transcode(const XMLCh* text) {
    if (text == nullptr || *text == 0) {
        return std::string();
    }
    xercesc::TranscodeToStr utf8(text, "UTF-8");
    // Copies the bytes, since the buffer belongs to utf8 and goes with it.
    return std::string(reinterpret_cast<const char*>(utf8.str()), utf8.length());
}

std::string nodeName(const xercesc::DOMElement* element, bool local) {
    return transcode(local ? element->getLocalName() : element->getNodeName());
}

bool elemMatchesTag(const xercesc::DOMElement* element, const XMLCh* tag, bool local) {
    return xercesc::XMLString::equals(local ? element->getLocalName() : element->getNodeName(), tag);
}

std::string getStringContent(const xercesc::DOMElement* element) {
    return transcode(element->getTextContent());
}

bool getBooleanContent(const xercesc::DOMElement* element, const std::string& description) {
    const XMLCh* content = element->getTextContent();
    if (xercesc::XMLString::equals(content, tagBoolTrue)) {
        return true;
    }
    if (xercesc::XMLString::equals(content, tagBoolFalse)) {
        return false;
    }
    rejectContent(element, "Either " + transcode(tagBoolTrue) + " or " + transcode(tagBoolFalse), description);
}

unsigned int getNaturalNumberContent(const xercesc::DOMElement* element, const std::string& description) {
    const std::string content = getStringContent(element);
    // lexical_cast negates a value behind a minus sign modulo 2^32, so the
    // sign is checked here: only zero may carry it.
    unsigned int value = 0;
    // Empty text already fails to convert. "-1" converts to 4294967295 and is refused for its
    // sign, while "-0" gives 0 and passes.
    if (!convert(content, value) || (content[0] == '-' && value != 0)) {
        rejectContent(element, "An integer number larger than or equal 0", description);
    }
    return value;
}

int getIntegerNumberContent(const xercesc::DOMElement* element, const std::string& description) {
    std::int32_t value = 0;
    // 2147483648 is one beyond the range and fails to convert instead of wrapping.
    if (!convert(getStringContent(element), value)) {
        rejectContent(element, "Any integer number.", description);
    }
    return value;
}

double getRealNumberContent(const xercesc::DOMElement* element, const std::string& description) {
    double value = 0;
    // lexical_cast accepts "nan" and "inf", so they are refused separately.
    if (!convert(getStringContent(element), value) || !std::isfinite(value)) {
        rejectContent(element, "Any number.", description);
    }
    return value;
}

}  // namespace util
}  // namespace parser
}  // namespace torvel
