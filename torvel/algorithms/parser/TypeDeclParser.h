#pragma once

#include "torvel/algorithms/parser/ZarnXmlParser.h"
#include "torvel/datastructures/zarn/syntax/ZarnPartsConstructor.h"
#include "torvel/datastructures/zarn/syntax/ZarnPort.h"

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

#include <memory>
#include <vector>

namespace torvel {

class ZarnComponentDeclaration;
class ZarnPackageConstructor;

// The kind of port list being read.
enum PortType : int {
    PortTypeEvent = 0,
    PortTypeData = 1,
};

// Reads the component types ("ComponentType") of a subpackage: name,
// category and the ports of its four port lists. Ports are numbered by the
// port factory in the order they are read. An error port may stand in any
// list and is always an out port; any other element of another list's kind
// is skipped with a WARN.
class ZarnXmlParser::TypeDeclParser : public parser::AbstractZarnXmlParser {
public:
    // `expressions` reads the default values of data ports; it outlives this
    // reader.
    TypeDeclParser(parser::XmlContext& context, const ExpressionParser* expressions);
    ~TypeDeclParser() override;

    // Adds every type of the subpackage's "types" child to the package; a
    // subpackage without "types" has none.
    void parseSubpackageTypes(ZarnPackageConstructor& constructor, const xercesc::DOMElement* subpackage) const;
    std::unique_ptr<ZarnComponentDeclaration> parseTypeDeclaration(const xercesc::DOMElement* type) const;
    // The ports among `nodes` (the child nodes of a port list, taken as they
    // stand, without following references), in document order.
    std::vector<std::unique_ptr<ZarnPort>> parsePorts(const xercesc::DOMNodeList* nodes, PortType type,
                                                      PortDirection direction) const;
    std::unique_ptr<ZarnPort> parseErrorPort(const xercesc::DOMElement* port, PortDirection direction) const;
    std::unique_ptr<ZarnPort> parseEventPort(const xercesc::DOMElement* port, PortDirection direction) const;
    std::unique_ptr<ZarnPort> parseDataPort(const xercesc::DOMElement* port, PortDirection direction) const;

private:
    ZarnPartsConstructor mPartsConstructor;
    const ExpressionParser* mExpressions;
};

}  // namespace torvel
