/*
 * Reads component type declarations and their ports from the model file and hands them to a
 * package constructor. parseSubpackageTypes calls parseTypeDeclaration for each type, which
 * collects the ports of its port lists through parsePorts; that method picks the reader for an
 * error, event or data port by tag. Unknown port tags and distributions are logged as warnings and
 * reading goes on, whereas missing or contradictory values throw. Finished objects are held in
 * unique_ptrs until a syntax object takes them over as raw pointers.
 */
#include "torvel/algorithms/parser/TypeDeclParser.h"

#include "torvel/algorithms/parser/ExpressionParser.h"
#include "torvel/algorithms/parser/OwnedList.h"
#include "torvel/algorithms/parser/ZarnXmlException.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentCategory.h"
#include "torvel/datastructures/zarn/syntax/ZarnComponentDeclaration.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackageConstructor.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnValue.h"

#include <xercesc/dom/DOMNode.hpp>

#include <iterator>
#include <stdexcept>
#include <string>

namespace torvel {

namespace {

using xercesc::DOMElement;
using namespace parser::util;

// Categories by their code in the model file.
const ZarnComponentCategory categoriesByCode[] = {
    CategoryProcess, CategoryThreadGroup, CategoryThread, CategoryData,  CategoryProcessor,
    CategoryMemory,  CategoryDevice,      CategoryBus,    CategorySystem,
};
// Taken from the table, so the range check on the code follows when a category is added; the text
// "from 0 to 8" in the exception does not.
constexpr unsigned int categoryCount = std::size(categoriesByCode);

// For input that is left out or replaced while reading continues. The line comes from the caller,
// so the log shows which case was met.
void warnIncomplete(int line, const std::string& text) {
    logMessage(parser::AbstractZarnXmlParser::logger(), log4cplus::WARN_LOG_LEVEL, __FILE__, line,
               [&text](std::ostream& message) { message << "[Incomplete parser warning:] " << text; });
}

}  // namespace

ZarnXmlParser::TypeDeclParser::TypeDeclParser(parser::XmlContext& context, const ExpressionParser* expressions)
    : AbstractZarnXmlParser(context), mExpressions(expressions) {}

ZarnXmlParser::TypeDeclParser::~TypeDeclParser() = default;

void ZarnXmlParser::TypeDeclParser::parseSubpackageTypes(ZarnPackageConstructor& constructor,
                                                         const DOMElement* subpackage) const {
    // A subpackage without a types element is valid and adds nothing.
    const DOMElement* types = findChildWithName(subpackage, tags().types, false);
    if (types == nullptr) {
        return;
    }
    for (const DOMElement* type : listChildrenWithTag(types, tags().componentType, false)) {
        // Ownership passes to the constructor one declaration at a time, in document order. If a
        // later type throws, the earlier ones have already been added.
        constructor.addDeclaration(parseTypeDeclaration(type).release());
    }
}

std::unique_ptr<ZarnComponentDeclaration> ZarnXmlParser::TypeDeclParser::parseTypeDeclaration(
    const DOMElement* type) const {
    const std::string name = getNameFromChildNodes(type);
    const unsigned int code = getNaturalNumberContent(
        expectChildNode(type, tags().category, "type declarations need a category", false), "Parsing type category");
    // Must stand before the table is indexed below. The code is unsigned, so the upper end is the
    // only one to check: 2 selects CategoryThread, 8 selects CategorySystem, and 9 is refused.
    if (code >= categoryCount) {
        throw parser::ZarnXmlUnexpectedValueException("A category code from 0 to 8", std::to_string(code),
                                                      "Parsing type category of " + name);
    }

    // Ties the tag of a port list to the type and direction that its ports get; the ports inherit
    // both from the list they stand in.
    struct PortList {
        const XMLCh* tag;
        PortType type;
        PortDirection direction;
    };
    const PortList lists[] = {
        {tags().inDataPorts, PortTypeData, PortIn},
        {tags().outDataPorts, PortTypeData, PortOut},
        {tags().inEventPorts, PortTypeEvent, PortIn},
        {tags().outEventPorts, PortTypeEvent, PortOut},
    };
    std::vector<std::unique_ptr<ZarnPort>> ports;
    // The children are the outer loop, so ports keep document order even when the lists come in
    // another order than in the table or a list appears twice. Children that are not port lists,
    // such as the name and the category, match no row and are passed over.
    for (const DOMElement* child : listChildren(type)) {
        for (const PortList& list : lists) {
            if (elemMatchesTag(child, list.tag, false)) {
                for (auto& port : parsePorts(child->getChildNodes(), list.type, list.direction)) {
                    ports.push_back(std::move(port));
                }
                break;
            }
        }
    }

    // Takes over the ports, also when it fails.
    return std::make_unique<ZarnComponentDeclaration>(name, categoriesByCode[code],
                                                      parser::releaseAll<ZarnPort>(ports));
}

// Reads the ports of one list. The result keeps the order of the nodes and may be shorter than the
// list, since nodes with an unknown tag yield no port.
std::vector<std::unique_ptr<ZarnPort>> ZarnXmlParser::TypeDeclParser::parsePorts(const xercesc::DOMNodeList* nodes,
                                                                                PortType type,
                                                                                PortDirection direction) const {
    // The one ordinary port tag allowed in this list, chosen by type and direction: a list of
    // incoming data ports takes `dataPort`, one of outgoing event ports takes `outEventPort`.
    const XMLCh* ownTag = type == PortTypeData ? (direction == PortIn ? tags().dataPort : tags().outDataPort)
                                               : (direction == PortIn ? tags().inEventPort : tags().outEventPort);
    std::vector<std::unique_ptr<ZarnPort>> ports;
    for (XMLSize_t i = 0; i < nodes->getLength(); ++i) {
        const xercesc::DOMNode* node = nodes->item(i);
        // A raw node list also holds the whitespace text and comments between elements. The check
        // is also what makes the static_cast below valid.
        if (node->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) {
            continue;
        }
        const auto* port = static_cast<const DOMElement*>(node);
        // Tested first and independent of the list's type, so an error port is accepted in any of
        // the lists.
        if (elemMatchesTag(port, tags().errorEventPort, false)) {
            ports.push_back(parseErrorPort(port, direction));
        } else if (elemMatchesTag(port, ownTag, false)) {
            ports.push_back(type == PortTypeData ? parseDataPort(port, direction) : parseEventPort(port, direction));
        } else {
            warnIncomplete(__LINE__, "Unknown port tag '" + nodeName(port, false) + "' ignored.");
        }
    }
    return ports;
}

// The direction of the enclosing list has no effect: the port is created as PortOut in either
// case.
std::unique_ptr<ZarnPort> ZarnXmlParser::TypeDeclParser::parseErrorPort(const DOMElement* port,
                                                                        PortDirection /*direction*/) const {
    const std::string name = getNameFromChildNodes(port);
    const bool nonblocking =
        getBooleanContent(expectChildNode(port, tags().nonblocking, "Error port requires nonblocking specifier", false),
                          "Nonblocking specifier must be boolean");
    // The distribution is optional. Without it the port is created from name and blocking mode
    // alone, and a parameter element, if there is one, is not looked at.
    const DOMElement* distribution = findChildWithName(port, tags().distribution, false);
    if (distribution == nullptr) {
        return std::unique_ptr<ZarnPort>(mPartsConstructor.createErrorPort(name, PortOut, nonblocking));
    }
    const unsigned int code = getNaturalNumberContent(distribution, "Distribution type");
    // Another distribution code does not stop the reading: the port is built as Poisson after the
    // warning, and the parameter is still required and used as its rate.
    if (code != DistributionPoisson) {
        warnIncomplete(__LINE__, "Errorport - distribution '" + std::to_string(code) + "' ignored, assuming poisson.");
    }
    const double rate =
        getRealNumberContent(expectChildNode(port, tags().parameter,
                                             "error port distribution need info about parameter", false),
                             "port parameter should be a Real value");
    // The constructor reports a value it refuses as std::invalid_argument. Translating it keeps to
    // the parser's own exception types and adds the name of the port, which the constructor's text
    // need not contain.
    try {
        return std::unique_ptr<ZarnPort>(
            mPartsConstructor.createErrorPort(name, PortOut, nonblocking, DistributionPoisson, rate));
    } catch (const std::invalid_argument& e) {
        throw parser::ZarnXmlCorruptedZarnException("Error port " + name + ": " + e.what());
    }
}

std::unique_ptr<ZarnPort> ZarnXmlParser::TypeDeclParser::parseEventPort(const DOMElement* port,
                                                                        PortDirection direction) const {
    const std::string name = getNameFromChildNodes(port);
    bool nonblocking = false;  // in ports always block
    // Only outgoing ports must carry the element; for an incoming port it is not looked up, so its
    // presence changes nothing.
    if (direction == PortOut) {
        nonblocking = getBooleanContent(
            expectChildNode(port, tags().nonblocking, "Error port requires nonblocking specifier", false),
            "Nonblocking specifier must be boolean");
    }
    return std::unique_ptr<ZarnPort>(mPartsConstructor.createEventPort(name, direction, nonblocking));
}

// Reads the name, the flags, the data type and an optional default value, in that order; the first
// problem found is the one reported.
std::unique_ptr<ZarnPort> ZarnXmlParser::TypeDeclParser::parseDataPort(const DOMElement* port,
                                                                       PortDirection direction) const {
    const std::string name = getNameFromChildNodes(port);
    bool observable = false;
    bool alarm = false;
    // Both flags are mandatory for outgoing ports. For incoming ports they stay false without
    // being looked up, so such a port ends up with PortTagNone.
    if (direction == PortOut) {
        observable = getBooleanContent(expectChildNode(port, tags().dataPortObservable,
                                                       "data port declarations need info about observability", false),
                                       "port observability should be a Boolean value");
        alarm = getBooleanContent(
            expectChildNode(port, tags().alarm, "data port declarations need info about alarm", false),
            "port alarm should be a Boolean value");
        // The two flags end up in a single PortTag, which cannot express both, so the combination
        // is refused here and not reduced to one of them.
        if (observable && alarm) {
            throw parser::MutualExclusiveException("feature " + name + " declaration", "observable", "alarm");
        }
    }
    // Has to come before the default value, whose text is read as a value of exactly this type.
    const ZarnDataTypeTag dataType = getDataTypeFromChildNodes(port);
    // Stays null when the file gives no default, and createDataPort then receives a null pointer.
    std::unique_ptr<ZarnValue> defaultValue;
    if (const DOMElement* value = findChildWithName(port, tags().dataPortDefaultValue, false)) {
        defaultValue = mExpressions->parseZarnValueOfGivenType(value, dataType);
    }
    // With both flags true already ruled out, the order of the tests does not matter: alarm alone
    // gives PortTagAlarm, observable alone PortTagObservable, neither PortTagNone.
    const PortTag tag = alarm ? PortTagAlarm : observable ? PortTagObservable : PortTagNone;
    try {
        // Takes over the default value, also when it fails.
        return std::unique_ptr<ZarnPort>(
            mPartsConstructor.createDataPort(name, direction, dataType, defaultValue.release(), tag));
    } catch (const std::invalid_argument& e) {
        throw parser::ZarnXmlCorruptedZarnException("Data port " + name + ": " + e.what());
    }
}

}  // namespace torvel
