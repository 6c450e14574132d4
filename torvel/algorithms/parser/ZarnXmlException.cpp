/*
 * Composes the texts of the reader's errors. what joins the description with errorTypeMsg, which
 * subclasses refine; the errors about unexpected things build theirs around whatIsMissing, so a
 * further kind needs to supply just one word. The texts are put together when asked for, from
 * strings that the constructors move in.
 */
#include "torvel/algorithms/parser/ZarnXmlException.h"

#include <utility>

namespace torvel {

namespace {
const char* const corruptedZarn = "Xml encoded invalid zarn.";
}

ZarnXmlException::ZarnXmlException(std::string description) : mDescription(std::move(description)) {}

ZarnXmlException::~ZarnXmlException() = default;

const char* ZarnXmlException::what() const noexcept {
    // The composed text starts with fixed words and is never empty, so empty means not composed
    // yet. Composing it in the constructor would reach only the base class's errorTypeMsg.
    if (mMessage.empty()) {
        try {
            mMessage = "Error while parsing: " + errorDescription() + " (" + errorTypeMsg() + ")";
        } catch (...) {
            // what is noexcept, so an escaping exception would end the program. mMessage stays
            // empty here and the next call tries again.
            return "Error while parsing";  // no memory left to compose the message
        }
    }
    return mMessage.c_str();
}

std::string ZarnXmlException::errorTypeMsg() const { return "General parser error"; }

std::string ZarnXmlException::errorDescription() const { return mDescription; }

namespace parser {

std::string ZarnXmlParserException::errorTypeMsg() const { return "Parser failed."; }

std::string ZarnInvalidXmlException::errorTypeMsg() const { return "Invalid xml."; }

std::string ZarnXmlCorruptedZarnException::errorTypeMsg() const { return corruptedZarn; }

MutualExclusiveException::MutualExclusiveException(std::string description, std::string firstName,
                                                   std::string secondName)
    : ZarnXmlCorruptedZarnException(std::move(description)),
      mFirstName(std::move(firstName)),
      mSecondName(std::move(secondName)) {}

std::string MutualExclusiveException::errorTypeMsg() const {
    return corruptedZarn + mFirstName + " and " + mSecondName + " are mutual exclusive.";
}

UnknownTypeException::UnknownTypeException(std::string description, std::string typeName)
    : ZarnXmlCorruptedZarnException(std::move(description)), mTypeName(std::move(typeName)) {}

std::string UnknownTypeException::errorTypeMsg() const {
    // The parentheses make the right side a std::string first; two plain character pointers cannot
    // be added.
    return corruptedZarn + ("Unknown type " + mTypeName + " not found in package.");
}

ZarnXmlUnexpected_Exception::ZarnXmlUnexpected_Exception(std::string expected, std::string found,
                                                         std::string description)
    : ZarnXmlException(std::move(description)), mExpected(std::move(expected)), mFound(std::move(found)) {}

std::string ZarnXmlUnexpected_Exception::errorTypeMsg() const {
    // With "Package" expected and "Mode" found, a node error reads "Unexpected node:", then
    // "Expected: Package ." and "Found: Mode" on indented lines of their own.
    return "Unexpected " + whatIsMissing() + ":\n\tExpected: " + mExpected + " .\n\tFound: " + mFound;
}

std::string ZarnXmlUnexpectedNodeException::whatIsMissing() const { return "node"; }

std::string ZarnXmlUnexpectedValueException::whatIsMissing() const { return "value"; }

ZarnXmlNodeMissingException::ZarnXmlNodeMissingException(std::string childName, std::string parentName,
                                                         std::string description)
    : ZarnXmlException(std::move(description)),
      mChildName(std::move(childName)),
      mParentName(std::move(parentName)) {}

std::string ZarnXmlNodeMissingException::errorTypeMsg() const {
    return "Expected child node '" + mChildName + "' missing from '" + mParentName + "'";
}

}  // namespace parser
}  // namespace torvel
