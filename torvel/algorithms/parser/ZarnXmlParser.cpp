/*
 * Reads a model or a property file into syntax objects. Both entry points go through
 * parseDocument, which parses the file, fills the shared context and returns the root; they then
 * check the root's name and hand it on. For a model, buildModel gathers the packages, parsePackage
 * tells public from private subpackages, and the type and implementation readers fill them in. On
 * the way out, Xerces errors and std::invalid_argument are turned into ZarnXmlException
 * subclasses.
 */
#include "torvel/algorithms/parser/ZarnXmlParser.h"

#include "torvel/algorithms/parser/ExpressionParser.h"
#include "torvel/algorithms/parser/OwnedList.h"
#include "torvel/algorithms/parser/PropertyParser.h"
#include "torvel/algorithms/parser/TypeDeclParser.h"
#include "torvel/algorithms/parser/TypeImplParser.h"
#include "torvel/algorithms/parser/ZarnXmlException.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackage.h"
#include "torvel/datastructures/zarn/syntax/ZarnPackageConstructor.h"
#include "torvel/datastructures/zarn/syntax/ZarnSpecification.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMNode.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>

#include <stdexcept>
#include <string>

namespace torvel {

using xercesc::DOMElement;
using namespace parser::util;

// The expression reader is made first because the other three are given its plain pointer; members
// are destroyed in reverse order, so it also outlives them.
ZarnXmlParser::ZarnXmlParser(parser::XmlContext& context)
    : AbstractZarnXmlParser(context),
      mExpressionParser(std::make_unique<ExpressionParser>(context)),
      mTypeDeclParser(std::make_unique<TypeDeclParser>(context, mExpressionParser.get())),
      mTypeImplParser(std::make_unique<TypeImplParser>(context, mExpressionParser.get())),
      mPropertyParser(std::make_unique<PropertyParser>(context, mExpressionParser.get())) {}

// Defined here, where the nested readers are complete types, as unique_ptr needs to delete them.
ZarnXmlParser::~ZarnXmlParser() = default;

namespace {

// "expected end of tag 'packages' at line 4, column 3"
std::string describeParseError(const xercesc::SAXParseException& error) {
    return transcode(error.getMessage()) + " at line " + std::to_string(error.getLineNumber()) + ", column " +
           std::to_string(error.getColumnNumber());
}

}  // namespace

const DOMElement* ZarnXmlParser::parseDocument(const std::string& path) {
    const xercesc::DOMDocument* document = nullptr;
    try {
        document = mDocumentParser.parseFile(path);
    } catch (const ZarnXmlException&) {
        throw;  // the file could not be read, or was refused while read
    } catch (const xercesc::XMLException& e) {
        throw parser::ZarnXmlParserException(transcode(e.getMessage()));
    } catch (const xercesc::DOMException& e) {
        throw parser::ZarnInvalidXmlException(transcode(e.getMessage()));
    } catch (const xercesc::SAXParseException& e) {
        throw parser::ZarnInvalidXmlException(describeParseError(e));
    } catch (...) {
        // Anything else ends here too, a failed allocation included, so the first handler must let
        // this reader's own errors through before this one hides them.
        throw parser::ZarnXmlParserException("Unexpected Xercesc exception");
    }
    if (document == nullptr || document->getDocumentElement() == nullptr) {
        throw parser::ZarnInvalidXmlException("No root element found");
    }
    // Stands outside the try block, so its errors leave unchanged, and before the return, so that
    // the readers find the context filled.
    buildContext(document);
    return document->getDocumentElement();
}

std::unique_ptr<ZarnSpecification> ZarnXmlParser::parseZarn(const std::string& path) {
    const DOMElement* root = parseDocument(path);
    // Compares the full node name, so a namespace prefix on the root is refused; parseProperties
    // compares the local name and ignores one.
    if (!elemMatchesTag(root, tags().compileInformation, false)) {
        throw parser::ZarnXmlUnexpectedNodeException(transcode(tags().compileInformation), nodeName(root, false),
                                                     "");
    }
    try {
        // This reader's own exceptions do not derive from std::invalid_argument and pass through
        // with their type and text.
        return buildModel(root);
    } catch (const std::invalid_argument& e) {
        // What the syntax classes refuse is an error of the model like any other.
        throw parser::ZarnXmlCorruptedZarnException(e.what());
    }
}

std::vector<std::unique_ptr<CSLProbabilityStateFormula>> ZarnXmlParser::parseProperties(const std::string& path) {
    const DOMElement* root = parseDocument(path);
    if (!elemMatchesTag(root, tags().formulae, true)) {
        throw parser::ZarnXmlUnexpectedNodeException(transcode(tags().formulae), nodeName(root, true), "");
    }
    try {
        return mPropertyParser->parseProperties(root);
    } catch (const std::invalid_argument& e) {
        throw parser::ZarnXmlCorruptedZarnException(e.what());
    }
}

std::unique_ptr<ZarnSpecification> ZarnXmlParser::buildModel(const DOMElement* root) const {
    std::vector<std::unique_ptr<ZarnPackage>> packages;
    for (const DOMElement* list : listChildrenWithTag(root, tags().packages, false)) {
        for (auto& package : parsePackages(list)) {
            packages.push_back(std::move(package));
        }
    }
    // Tested after all lists are read: a "packages" element without content counts for nothing,
    // but one package in any list is enough.
    if (packages.empty()) {
        throw parser::ZarnXmlCorruptedZarnException("Found no packages");
    }
    try {
        // Takes over the packages, also when it fails.
        return std::make_unique<ZarnSpecification>(parser::releaseAll<ZarnPackage>(packages));
    } catch (const std::invalid_argument& e) {
        throw parser::ZarnXmlCorruptedZarnException(std::string("Subcomponents cannot be resolved: ") + e.what());
    }
}

std::vector<std::unique_ptr<ZarnPackage>> ZarnXmlParser::parsePackages(const DOMElement* packages) const {
    std::vector<std::unique_ptr<ZarnPackage>> result;
    // The packages themselves are taken as they stand, without following
    // references.
    for (const DOMElement* element = firstElement(packages->getFirstChild()); element != nullptr;
         element = firstElement(element->getNextSibling())) {
        // A foreign element is an error here, whereas parsePackage skips children it does not
        // know.
        if (!elemMatchesTag(element, tags().package, false)) {
            throw parser::ZarnXmlUnexpectedNodeException(transcode(tags().package), nodeName(element, false), "");
        }
        result.push_back(parsePackage(element));
    }
    return result;
}

std::unique_ptr<ZarnPackage> ZarnXmlParser::parsePackage(const DOMElement* package) const {
    ZarnPackageConstructor constructor(getNameFromChildNodes(package));
    // Takes ownership before the subpackages are read, so an exception from one of them deletes
    // the half-filled package.
    std::unique_ptr<ZarnPackage> owned(constructor.package);
    for (const DOMElement* child : listChildren(package)) {
        if (elemMatchesTag(child, tags().publicSubpackage, false)) {
            // The side must be set before parseSubpackage adds anything, and it is set anew for
            // each subpackage.
            constructor.privateSection = false;
        } else if (elemMatchesTag(child, tags().privateSubpackage, false)) {
            constructor.privateSection = true;
        } else {
            continue;
        }
        parseSubpackage(constructor, child);
    }
    return owned;
}

void ZarnXmlParser::parseSubpackage(ZarnPackageConstructor& constructor, const DOMElement* subpackage) const {
    // The types go first, so they are already in the package when its implementations are read.
    mTypeDeclParser->parseSubpackageTypes(constructor, subpackage);
    mTypeImplParser->parseSubpackageImpls(constructor, subpackage);
}

}  // namespace torvel
