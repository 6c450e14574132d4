#include "drovak/dft2imc/DftXmlReader.h"

#include "drovak/dft2imc/DftInputError.h"

#include <libxml/xmlmemory.h>

#include <map>
#include <stack>
#include <utility>

namespace drovak {

namespace {

struct XmlCharsDeleter {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// The empty text for an absent attribute.
std::string getAttribute(const xmlNode& node, const char* name) {
    const std::unique_ptr<xmlChar, XmlCharsDeleter> value(
        xmlGetProp(&node, reinterpret_cast<const xmlChar*>(name)));
    return getXmlCharsAsString(value.get());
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

}  // namespace

std::string getXmlCharsAsString(const xmlChar* text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

const xmlNode& getDftDocumentElement(const xmlDoc& document) {
    const xmlNode* root = xmlDocGetRootElement(&document);
    if (root == nullptr) throw DftInputError(6, "", DftInputError::STANDARD_ERROR);
    return *root;
}

DftElement* createDft(const xmlNode& documentElement, const DftRateMap& rates, DftElementStore& store) {
    const xmlNode* topNode = firstElementChild(documentElement);
    if (topNode == nullptr) throw contentError("Empty DFT!");

    DftElementStore created;
    std::map<std::string, DftElement*> byName;
    std::stack<std::pair<const xmlNode*, DftElement*>> pending;
    // Names are registered as their elements are created, so that every
    // later mention of a name, wherever it stands, is the same element.
    auto adopt = [&](std::unique_ptr<DftElement> element, const xmlNode& node) {
        DftElement* adopted = element.get();
        created.push_back(std::move(element));
        byName.emplace(adopted->getName(), adopted);
        pending.emplace(&node, adopted);
        return adopted;
    };

    DftElement* top = adopt(createDftElement(*topNode, 0, rates), *topNode);
    unsigned nextId = 1;
    while (!pending.empty()) {
        const auto [node, element] = pending.top();
        pending.pop();
        for (const xmlNode* child = firstElementChild(*node); child != nullptr; child = nextElementSibling(*child)) {
            // A mention of a known name is still read, so its own errors count.
            std::unique_ptr<DftElement> input = createDftElement(*child, nextId, rates);
            const auto known = byName.find(input->getName());
            if (known != byName.end()) {
                element->addChild(known->second);
            } else {
                element->addChild(adopt(std::move(input), *child));
                ++nextId;
            }
        }
        if (element->isGate() && element->getChildren().empty()) {
            throw contentError("Gate without inputs: " + element->getName());
        }
    }
    checkAcyclic(*top, created.size());

    for (auto& element : created) store.push_back(std::move(element));
    return top;
}

std::unique_ptr<DftElement> createDftElement(const xmlNode& node, unsigned id, const DftRateMap& rates) {
    const std::string kind = getXmlCharsAsString(node.name);
    if (kind == "gate") return createDftGate(node, id);
    if (kind == "event") return createDftBasicEvent(node, id, rates);
    throw contentError("Invalid XML element: " + kind);
}

std::unique_ptr<DftElement> createDftGate(const xmlNode& node, unsigned id) {
    static const std::map<std::string, DftElementType> types{
        {"NULL", DFT_NULL_GATE}, {"OR", DFT_OR_GATE}, {"AND", DFT_AND_GATE}, {"PAND", DFT_PAND_GATE}};
    const std::string type = getAttribute(node, "type");
    const auto found = types.find(type);
    if (found == types.end()) throw contentError("Wrong gate: " + type);
    return std::make_unique<DftElement>(found->second, getAttribute(node, "name"), id, 0.0);
}

std::unique_ptr<DftElement> createDftBasicEvent(const xmlNode& node, unsigned id, const DftRateMap& rates) {
    const std::string name = getAttribute(node, "name");
    const auto rate = rates.find(name);
    if (rate == rates.end()) throw contentError("No rate specified for event: " + name);
    return std::make_unique<DftElement>(DFT_BASIC_EVENT, name, id, rate->second);
}

}  // namespace drovak
