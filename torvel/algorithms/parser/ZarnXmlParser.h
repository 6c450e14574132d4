#pragma once

#include "torvel/algorithms/parser/AbstractZarnXmlParser.h"
#include "torvel/algorithms/parser/LocalDocumentParser.h"

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>
#include <vector>

namespace torvel {

class CSLProbabilityStateFormula;
class ZarnPackage;
class ZarnPackageConstructor;
class ZarnSpecification;

// Reads one input file. Made for one file and deleted after it; the readers
// nested in it share its XmlContext and read the parts of the model:
// component types (TypeDeclParser), component implementations
// (TypeImplParser) and expressions (ExpressionParser, shared by the others);
// the formulas of a property file are read by the PropertyParser.
//
// Every failure leaves by a ZarnXmlException, so a caller that catches that
// family sees every input error: a file that cannot be read or is not XML, a
// document that is not a model, and a model the syntax classes refuse (a
// subcomponent naming no implementation, for instance). Nothing read before
// a failure survives it.
class ZarnXmlParser : public parser::AbstractZarnXmlParser {
public:
    class ExpressionParser;
    class TypeDeclParser;
    class TypeImplParser;
    class PropertyParser;

    // ZarnXmlParserException "Failure initializing xerces" when the XML
    // library cannot be started.
    explicit ZarnXmlParser(parser::XmlContext& context);
    ~ZarnXmlParser() override;

    // The model in the file at `path`.
    std::unique_ptr<ZarnSpecification> parseZarn(const std::string& path);

    // The probability formulas of the property file at `path`, in file
    // order. The root is "formulae" by its local name. A document that is
    // not well-formed is reported as "Unexpected Xercesc exception".
    std::vector<std::unique_ptr<CSLProbabilityStateFormula>> parseProperties(const std::string& path);

    // The model below its root element "CompileInformation": the packages of
    // all its "packages" children; "Found no packages" when there are none.
    std::unique_ptr<ZarnSpecification> buildModel(const xercesc::DOMElement* root) const;
    // The "Package" children of a "packages" element, in document order.
    std::vector<std::unique_ptr<ZarnPackage>> parsePackages(const xercesc::DOMElement* packages) const;
    std::unique_ptr<ZarnPackage> parsePackage(const xercesc::DOMElement* package) const;
    // Adds the types and then the implementations of a subpackage, on the
    // side (public or private) the constructor is set to.
    void parseSubpackage(ZarnPackageConstructor& constructor, const xercesc::DOMElement* subpackage) const;

private:
    // The root element of the document in `path`, the library's errors
    // translated into this reader's exceptions, with the context built. A
    // document that is not well-formed is reported with the library's
    // message and where it found the error.
    const xercesc::DOMElement* parseDocument(const std::string& path);

    parser::LocalDocumentParser mDocumentParser;
    // Declared first of the readers: the others use it.
    std::unique_ptr<ExpressionParser> mExpressionParser;
    std::unique_ptr<TypeDeclParser> mTypeDeclParser;
    std::unique_ptr<TypeImplParser> mTypeImplParser;
    std::unique_ptr<PropertyParser> mPropertyParser;
};

}  // namespace torvel
