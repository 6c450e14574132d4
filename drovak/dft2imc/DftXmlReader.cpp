#include "drovak/dft2imc/DftXmlReader.h"

#include "drovak/dft2imc/DftInputError.h"
#include "drovak/xmlinput/AttributeValues.h"
#include "drovak/xmlinput/EntityReferences.h"
#include "drovak/xmlinput/ParserErrors.h"
#include "drovak/xmlinput/XmlNames.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <map>
#include <set>
#include <stack>
#include <utility>

namespace drovak {

namespace {

// libxml2's limit on the nesting of elements below the document element: the
// levels of a fault tree, its top element the first.
const unsigned kMaxTreeDepth = 256;

struct ParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// What to add to libxml2's own report of a file it could not read.
std::string unreadableTreeText(xmlParserCtxt& context) {
    const xmlError* error = xmlCtxtGetLastError(&context);
    const bool tooDeep = error != nullptr && error->code == XML_ERR_INTERNAL_ERROR && error->message != nullptr &&
                         std::string(error->message).find("Excessive depth") != std::string::npos;
    if (!tooDeep) return "";
    return "The fault tree nests deeper than " + std::to_string(kMaxTreeDepth) +
           " levels (its top element the first), the most that the XML reader takes.";
}

// The empty text for an absent attribute.
std::string getAttribute(const xmlNode& node, const char* name) {
    return plainAttribute(node, name).value_or(std::string());
}

const xmlNode* elementFrom(const xmlNode* node) {
    while (node != nullptr && node->type != XML_ELEMENT_NODE) node = node->next;
    return node;
}

const xmlNode* firstElementChild(const xmlNode& node) { return elementFrom(node.children); }
const xmlNode* nextElementSibling(const xmlNode& node) { return elementFrom(node.next); }

DftInputError contentError(const std::string& message) {
    return DftInputError(1, message, DftInputError::STANDARD_OUTPUT);
}

// A cycle would make a gate its own input; the walk is iterative so that
// deep trees cannot exhaust the stack.
void checkAcyclic(const DftElement& top, std::size_t elementCount) {
    enum Mark : char { UNSEEN, ON_PATH, DONE };
    std::vector<Mark> marks(elementCount, UNSEEN);
    std::stack<std::pair<const DftElement*, std::size_t>> path;  // element, next input to visit
    marks[top.getId()] = ON_PATH;
    path.emplace(&top, 0);
    while (!path.empty()) {
        auto& [element, next] = path.top();
        if (next == element->getChildren().size()) {
            marks[element->getId()] = DONE;
            path.pop();
            continue;
        }
        const DftElement* input = element->getChildren()[next++];
        if (marks[input->getId()] == ON_PATH) throw contentError("Cycle in DFT through element: " + input->getName());
        if (marks[input->getId()] == UNSEEN) {
            marks[input->getId()] = ON_PATH;
            path.emplace(input, 0);
        }
    }
}

// What one element of the document says of the element that its name
// denotes.
struct Statement {
    std::string kind;                 // "gate", "event" or another element name
    std::string type;                 // of a gate
    std::vector<std::string> inputs;  // names, in document order
    unsigned short line = 0;          // libxml2 stores 65535 for every later line
};

Statement statementOf(const xmlNode& node) {
    Statement statement;
    statement.kind = expandedName(node);
    if (statement.kind == "gate") statement.type = getAttribute(node, "type");
    for (const xmlNode* child = firstElementChild(node); child != nullptr; child = nextElementSibling(*child)) {
        statement.inputs.push_back(getAttribute(*child, "name"));
    }
    statement.line = node.line;
    return statement;
}

std::string lineText(unsigned short line) {
    return line > 0 && line < 65535 ? " on line " + std::to_string(line) : "";
}

bool hasAttribute(const xmlNode& node, const char* name) { return hasPlainAttribute(node, name); }

// "gate 'G' on line 4", "gate on line 4" without a name
std::string place(const xmlNode& node) {
    const std::string name = hasAttribute(node, "name") ? " '" + getAttribute(node, "name") + "'" : "";
    return expandedName(node) + name + lineText(node.line);
}

DftInputError noRateError(const std::string& event) { return contentError("No rate specified for event: " + event); }

// A basic event is one element by its name, which also gives its rate, and
// has no inputs: whatever is nested in it would be dropped.
void checkBasicEvent(const xmlNode& event) {
    if (!hasAttribute(event, "name")) throw contentError("Attribute 'name' missing from " + place(event));
    if (const xmlNode* nested = firstElementChild(event)) {
        throw contentError("Element nested in basic event '" + getAttribute(event, "name") + "'" +
                           lineText(event.line) + ": " + place(*nested));
    }
}

// "AND(a, b) on line 4", "event on line 7"
std::string describe(const Statement& statement) {
    std::string text = statement.kind == "gate" ? statement.type : statement.kind;
    if (!statement.inputs.empty()) {
        text += '(';
        for (std::size_t i = 0; i < statement.inputs.size(); ++i) text += (i > 0 ? ", " : "") + statement.inputs[i];
        text += ')';
    }
    return text + lineText(statement.line);
}

// The translation lets an OR, AND or NULL gate fail on any or on all of its
// inputs whatever their order, and an input listed twice adds nothing; a
// PAND gate's inputs must fail in their order.
bool sameInputs(const Statement& a, const Statement& b) {
    if (a.type == "PAND") return a.inputs == b.inputs;
    return std::set<std::string>(a.inputs.begin(), a.inputs.end()) ==
           std::set<std::string>(b.inputs.begin(), b.inputs.end());
}

bool isUnratedEvent(const xmlNode& node, const DftRateMap& rates) {
    return expandedName(node) == "event" && rates.count(getAttribute(node, "name")) == 0;
}

// As createDftElement, with the rate 0 for an event without a rate, which
// the caller reports once the tree's own errors are ruled out.
std::unique_ptr<DftElement> createCheckedElement(const xmlNode& node, unsigned id, const DftRateMap& rates) {
    if (!isUnratedEvent(node, rates)) return createDftElement(node, id, rates);
    checkBasicEvent(node);
    return std::make_unique<DftElement>(DFT_BASIC_EVENT, getAttribute(node, "name"), id, 0.0);
}

struct Statements {
    std::map<std::string, const xmlNode*> definitions;  // per name, the first element that lists inputs
    const xmlNode* unrated = nullptr;                   // the first event without a rate
};

// The element of a name is built from one of the elements of that name, so
// all of them must agree with it: in kind and type, and in the inputs of
// those that list any (the others are mentions). Further element children
// of the document element must be the top element again. Checks every
// element below the document element in document order, each read as an
// element of its own first, so that no element goes unread. An event
// without a rate is left to the caller to report after the tree's own
// errors, so that a name that is an event in one place and a gate in
// another is reported as such in either order.
Statements readStatements(const xmlNode& topNode, const DftRateMap& rates) {
    const std::string topName = getAttribute(topNode, "name");
    std::vector<const xmlNode*> pending;  // pushed last first, so taken in document order
    for (const xmlNode* node = &topNode; node != nullptr; node = nextElementSibling(*node)) {
        if (getAttribute(*node, "name") != topName) {
            throw contentError("More than one top element: '" + topName + "'" + lineText(topNode.line) + " and '" +
                               getAttribute(*node, "name") + "'" + lineText(node->line));
        }
        pending.push_back(node);
    }
    std::reverse(pending.begin(), pending.end());

    std::map<std::string, Statement> statements;  // the one with inputs once there is one
    Statements read;
    while (!pending.empty()) {
        const xmlNode& node = *pending.back();
        pending.pop_back();
        const std::size_t inputsStart = pending.size();
        for (const xmlNode* child = firstElementChild(node); child != nullptr; child = nextElementSibling(*child)) {
            pending.push_back(child);
        }
        std::reverse(pending.begin() + std::ptrdiff_t(inputsStart), pending.end());

        const std::string name = getAttribute(node, "name");
        createCheckedElement(node, 0, rates);
        if (read.unrated == nullptr && isUnratedEvent(node, rates)) read.unrated = &node;
        Statement statement = statementOf(node);
        const bool hasInputs = !statement.inputs.empty();
        const auto [earlier, first] = statements.emplace(name, statement);
        if (!first) {
            const bool earlierHasInputs = read.definitions.count(name) > 0;
            const bool agrees = statement.kind == earlier->second.kind && statement.type == earlier->second.type &&
                                (!hasInputs || !earlierHasInputs || sameInputs(earlier->second, statement));
            if (!agrees) {
                throw contentError("Element '" + name + "' defined twice, differently: as " +
                                   describe(earlier->second) + " and as " + describe(statement));
            }
            if (hasInputs && !earlierHasInputs) earlier->second = std::move(statement);
        }
        if (hasInputs) read.definitions.emplace(name, &node);
    }
    return read;
}

}  // namespace

std::string getXmlCharsAsString(const xmlChar* text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

void DftDocumentDeleter::operator()(xmlDoc* document) const { xmlFreeDoc(document); }

DftDocument readDftDocument(const std::string& path) {
    const std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(xmlNewParserCtxt());
    if (!context) throw DftInputError(6, "Failed to allocate parser context", DftInputError::STANDARD_ERROR);
    // No network access and no entity substitution: a fault tree needs
    // neither, and both let a file reach beyond itself. The elements that a
    // reference stands for would then be dropped, so a tree with one is
    // refused.
    const EntityReferenceWatch references(*context);
    DftDocument document(xmlCtxtReadFile(context.get(), path.c_str(), nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET));
    // libxml2 has reported what it found wrong; its hint on its depth limit
    // names an option that the user cannot set.
    if (!document) throw DftInputError(5, unreadableTreeText(*context), DftInputError::STANDARD_ERROR);
    getDftDocumentElement(*document);  // status 6 without one
    if (references.found()) {
        throw DftInputError(1, "Entity reference " + references.describe() + ": entities are not expanded",
                            DftInputError::STANDARD_OUTPUT);
    }
    // An error that the parser went on after leaves the document short of
    // what the file says, such as an entity that is not declared.
    if (parserReportedError(*context)) throw DftInputError(5, "", DftInputError::STANDARD_ERROR);
    resolveDftAttributeValues(*document);
    return document;
}

void resolveDftAttributeValues(xmlDoc& document) {
    try {
        resolveAttributeValues(document);
    } catch (const AttributeValueError& error) {
        // Not named by its "name": that may be the value refused.
        throw contentError("Attribute '" + error.attribute() + "' of " + expandedName(error.element()) +
                           lineText(error.element().line) + ": " + error.problem());
    }
}

const xmlNode& getDftDocumentElement(const xmlDoc& document) {
    const xmlNode* root = xmlDocGetRootElement(&document);
    if (root == nullptr) throw DftInputError(6, "", DftInputError::STANDARD_ERROR);
    return *root;
}

DftElement* createDft(const xmlNode& documentElement, const DftRateMap& rates, DftElementStore& store) {
    const xmlNode* topNode = firstElementChild(documentElement);
    if (topNode == nullptr) throw contentError("Empty DFT!");

    const Statements statements = readStatements(*topNode, rates);
    const std::map<std::string, const xmlNode*>& definitions = statements.definitions;
    DftElementStore created;
    std::map<std::string, DftElement*> byName;
    std::stack<std::pair<const xmlNode*, DftElement*>> pending;
    // Names are registered as their elements are created, so that every
    // later mention of a name, wherever it stands, is the same element. A
    // mention met first reads the inputs of the name's definition.
    auto adopt = [&](std::unique_ptr<DftElement> element, const xmlNode& node) {
        DftElement* adopted = element.get();
        created.push_back(std::move(element));
        byName.emplace(adopted->getName(), adopted);
        const auto definition = definitions.find(adopted->getName());
        const bool mention = firstElementChild(node) == nullptr && definition != definitions.end();
        pending.emplace(mention ? definition->second : &node, adopted);
        return adopted;
    };

    DftElement* top = adopt(createCheckedElement(*topNode, 0, rates), *topNode);
    unsigned nextId = 1;
    while (!pending.empty()) {
        const auto [node, element] = pending.top();
        pending.pop();
        for (const xmlNode* child = firstElementChild(*node); child != nullptr; child = nextElementSibling(*child)) {
            const auto known = byName.find(getAttribute(*child, "name"));
            if (known != byName.end()) {
                element->addChild(known->second);
            } else {
                element->addChild(adopt(createCheckedElement(*child, nextId, rates), *child));
                ++nextId;
            }
        }
        if (element->isGate() && element->getChildren().empty()) {
            throw contentError("Gate without inputs: " + element->getName());
        }
    }
    checkAcyclic(*top, created.size());
    if (statements.unrated != nullptr) throw noRateError(getAttribute(*statements.unrated, "name"));

    for (auto& element : created) store.push_back(std::move(element));
    return top;
}

std::unique_ptr<DftElement> createDftElement(const xmlNode& node, unsigned id, const DftRateMap& rates) {
    const std::string kind = expandedName(node);
    if (kind == "gate") return createDftGate(node, id);
    if (kind == "event") return createDftBasicEvent(node, id, rates);
    throw contentError("Invalid XML element: " + kind);
}

std::unique_ptr<DftElement> createDftGate(const xmlNode& node, unsigned id) {
    static const std::map<std::string, DftElementType> types{
        {"NULL", DFT_NULL_GATE}, {"OR", DFT_OR_GATE}, {"AND", DFT_AND_GATE}, {"PAND", DFT_PAND_GATE}};
    for (const char* attribute : {"name", "type"}) {
        if (!hasAttribute(node, attribute)) {
            throw contentError("Attribute '" + std::string(attribute) + "' missing from " + place(node));
        }
    }
    const std::string type = getAttribute(node, "type");
    const auto found = types.find(type);
    if (found == types.end()) {
        throw contentError("Wrong gate: " + (type.empty() ? "the type is empty" : type) + " (" + place(node) + ")");
    }
    return std::make_unique<DftElement>(found->second, getAttribute(node, "name"), id, 0.0);
}

std::unique_ptr<DftElement> createDftBasicEvent(const xmlNode& node, unsigned id, const DftRateMap& rates) {
    checkBasicEvent(node);
    const std::string name = getAttribute(node, "name");
    const auto rate = rates.find(name);
    if (rate == rates.end()) throw noRateError(name);
    return std::make_unique<DftElement>(DFT_BASIC_EVENT, name, id, rate->second);
}

}  // namespace drovak
