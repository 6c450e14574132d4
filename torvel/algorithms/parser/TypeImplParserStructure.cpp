// Connections, flows, subcomponents and data subcomponents of an
// implementation.
#include "torvel/algorithms/parser/ExpressionParser.h"
#include "torvel/algorithms/parser/OwnedList.h"
#include "torvel/algorithms/parser/TypeImplParser.h"
#include "torvel/algorithms/parser/ZarnComponentImplementationConstructor.h"
#include "torvel/datastructures/zarn/syntax/ZarnConnection.h"
#include "torvel/datastructures/zarn/syntax/ZarnDataSubcomponent.h"
#include "torvel/datastructures/zarn/syntax/ZarnFlow.h"
#include "torvel/datastructures/zarn/syntax/ZarnReference.h"
#include "torvel/datastructures/zarn/syntax/ZarnSubComponent.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnVariable.h"

#include <cassert>

namespace torvel {

using xercesc::DOMElement;
using namespace parser::util;
using parser::readEach;

// The event flag comes from the caller, since both connection lists use the same element tag and
// the elements are not asked which kind they are.
std::vector<std::unique_ptr<ZarnConnection>> ZarnXmlParser::TypeImplParser::parseConnections(
    const DOMElement* connections, bool event) const {
    return readEach(listChildrenWithTag(connections, tags().portConnection, false),
                    [&](const DOMElement* connection) { return parseConnection(connection, event); });
}

// The ports are kept as references built from their text; whether such ports exist is not checked
// here.
std::unique_ptr<ZarnConnection> ZarnXmlParser::TypeImplParser::parseConnection(const DOMElement* connection,
                                                                               bool event) const {
    auto source = std::make_unique<ZarnReference>(getStringContent(
        expectChildNode(connection, tags().sourcePort, "Port connection requires a source port", false)));
    auto target = std::make_unique<ZarnReference>(getStringContent(
        expectChildNode(connection, tags().targetPort, "Port connection requires a target port", false)));
    // The modes and the passive flag are read while unique_ptrs still hold both references, so a
    // missing or non-boolean flag frees them.
    const std::vector<std::string> modes = inModes(connection);
    const bool passive = getBooleanContent(
        expectChildNode(connection, tags().passive, "Port connection requires passive specifier", false),
        "Passive specifier must be boolean");
    // Takes over both references, also when it fails.
    return std::make_unique<ZarnConnection>(source.release(), target.release(), event, modes, passive);
}

std::vector<std::unique_ptr<ZarnFlow>> ZarnXmlParser::TypeImplParser::parseFlows(const DOMElement* flows) const {
    return readEach(listChildrenWithTag(flows, tags().flow, false),
                    [&](const DOMElement* flow) { return parseFlow(flow); });
}

// A flow wraps its two sides in an expression child. The left side is read as an identifier and
// the right side as an expression that must be buildable, the same shape as a transition effect.
std::unique_ptr<ZarnFlow> ZarnXmlParser::TypeImplParser::parseFlow(const DOMElement* flow) const {
    const DOMElement* expression = expectChildNode(flow, tags().expression, "flow requires expression", false);
    const DOMElement* left =
        expectChildNode(expression, tags().left, "Flow expressions require a left hand side.", false);
    const DOMElement* right =
        expectChildNode(expression, tags().right, "Flow expressions require a right hand side.", false);
    std::unique_ptr<ZarnVariable> variable = mExpressions->parseIdentifierNode(left);
    std::unique_ptr<ZarnExpressionTree> value = requireExpression(right, "Right hand side of flow");
    // Read before the two sides are released, so a failure here still frees them.
    const std::vector<std::string> modes = inModes(flow);
    return std::unique_ptr<ZarnFlow>(new ZarnFlow(variable.release(), value.release(), modes));
}

std::vector<std::unique_ptr<ZarnSubComponent>> ZarnXmlParser::TypeImplParser::parseSubcomponents(
    const DOMElement* subcomponents) const {
    return readEach(listChildrenWithTag(subcomponents, tags().nonDataSubcomponent, false),
                    [&](const DOMElement* subcomponent) { return parseSubcomponent(subcomponent); });
}

// The implementation reference is kept as text and is not resolved here, so the implementation it
// names need not have been read yet.
std::unique_ptr<ZarnSubComponent> ZarnXmlParser::TypeImplParser::parseSubcomponent(
    const DOMElement* subcomponent) const {
    const std::string name = getNameFromChildNodes(subcomponent);
    const std::string implementation = getStringContent(expectChildNode(
        subcomponent, tags().implementationRef, "subcomponent needs a implementation reference", false));
    const std::vector<ZarnBinding> bindings = parseSubcomponentBindings(subcomponent);
    const std::vector<std::string> modes = inModes(subcomponent);
    // The counter moves after the name, reference, bindings and modes have been read, so a
    // subcomponent that fails on one of these takes no id.
    return std::make_unique<ZarnSubComponent>(ZarnComponentImplementationConstructor::mSubcompId++, name,
                                              implementation, modes, bindings);
}

// The three lists must be present even when they are empty, and they are looked up together before
// the first binding is read.
std::vector<ZarnBinding> ZarnXmlParser::TypeImplParser::parseSubcomponentBindings(
    const DOMElement* subcomponent) const {
    const DOMElement* accesses =
        expectChildNode(subcomponent, tags().accesses, "subcomponent needs a list of access bindings", false);
    const DOMElement* runningOn =
        expectChildNode(subcomponent, tags().runningOn, "subcomponent needs a list of running on bindings", false);
    const DOMElement* storedIn =
        expectChildNode(subcomponent, tags().storedIn, "subcomponent needs a list of stored in bindings", false);
    std::vector<ZarnBinding> bindings;
    // The order of these pairs is the order of the result. Two accesses, no running on and one
    // stored in give Accesses, Accesses, StoredIn.
    for (const auto& [list, type] : {std::pair{accesses, ZarnBinding::Accesses},
                                     std::pair{runningOn, ZarnBinding::RunningOn},
                                     std::pair{storedIn, ZarnBinding::StoredIn}}) {
        // No tag is asked for here: the list a child stands in decides its kind of binding, and
        // its text becomes the bound name.
        for (const DOMElement* bound : listChildren(list)) {
            bindings.emplace_back(type, getStringContent(bound));
        }
    }
    return bindings;
}

std::vector<std::unique_ptr<ZarnDataSubcomponent>> ZarnXmlParser::TypeImplParser::parseDataSubcomponents(
    const DOMElement* dataSubcomponents) const {
    return readEach(listChildrenWithTag(dataSubcomponents, tags().dataSubcomponent, false),
                    [&](const DOMElement* element) { return parseDataSubcomponent(element); });
}

// The data type is read early because it decides both how the default value is parsed and which
// class is created at the end.
std::unique_ptr<ZarnDataSubcomponent> ZarnXmlParser::TypeImplParser::parseDataSubcomponent(
    const DOMElement* dataSubcomponent) const {
    const std::string name = getNameFromChildNodes(dataSubcomponent);
    const ZarnDataTypeTag type = getDataTypeFromChildNodes(dataSubcomponent);
    const std::vector<std::string> modes = inModes(dataSubcomponent);
    // A data subcomponent without the specifier counts as not observable, but one that is present
    // must hold a boolean.
    bool observable = false;
    if (const DOMElement* element = findChildWithName(dataSubcomponent, tags().dataSubcomponentObservable, false)) {
        observable = getBooleanContent(element, "observable specifier for datasubbcomponent must be boolean");
    }
    // Stays null when no default is given, and the subcomponent is then created with a null
    // default.
    std::unique_ptr<ZarnValue> defaultValue;
    if (const DOMElement* element = findChildWithName(dataSubcomponent, tags().dataSubcomponentDefaultValue, false)) {
        defaultValue = mExpressions->parseZarnValueOfGivenType(element, type);
    }
    // dispatchOnTag turns the runtime tag into a compile-time type, which the lambda receives
    // through its argument's nested type. The return type is spelled out because each T would
    // otherwise give a different pointer type.
    return std::unique_ptr<ZarnDataSubcomponent>(dispatchOnTag(type, [&](auto valueType) -> ZarnDataSubcomponent* {
        using T = typename decltype(valueType)::type;
        // The value was read as this type.
        auto* typed = dynamic_cast<TypedZarnValue<T>*>(defaultValue.get());
        // A null typed pointer is accepted only if there was no default to begin with; otherwise
        // the value's class does not match the tag.
        assert(typed != nullptr || defaultValue == nullptr);
        // typed points to the same object, so the smart pointer has to let go before the
        // constructor call. Otherwise a failing constructor and this pointer would both delete the
        // value.
        defaultValue.release();
        // Takes over the default, also when it fails.
        return new TypedZarnDataSubcomponent<T>(name, typed, modes, observable);
    }));
}

}  // namespace torvel
