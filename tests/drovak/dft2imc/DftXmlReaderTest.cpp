// Building the element graph from a parsed document: ids and inputs, names
// that denote one element wherever they recur, what is skipped, and the
// content errors with their messages.

#include "drovak/dft2imc/DftInputError.h"
#include "drovak/dft2imc/DftXmlReader.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

using namespace drovak;

namespace {

const DftRateMap kRates{{"A", 1.5}, {"B", 2.0}, {"C", 0.25}};

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
typedef std::unique_ptr<xmlDoc, DocumentDeleter> Document;

Document readXml(const std::string& text) {
    Document document(xmlReadMemory(text.data(), int(text.size()), "tree.xml", nullptr,
                                    XML_PARSE_NOBLANKS | XML_PARSE_NONET));
    EXPECT_TRUE(document) << text;
    return document;
}

struct Graph {
    DftElementStore store;
    const DftElement* top = nullptr;
};

Graph build(const std::string& xml, const DftRateMap& rates = kRates) {
    Graph graph;
    const Document document = readXml(xml);
    if (document) graph.top = createDft(getDftDocumentElement(*document), rates, graph.store);
    return graph;
}

const char* typeName(DftElementType type) {
    switch (type) {
        case DFT_BASIC_EVENT: return "";
        case DFT_NULL_GATE: return "NULL";
        case DFT_OR_GATE: return "OR";
        case DFT_AND_GATE: return "AND";
        case DFT_PAND_GATE: return "PAND";
    }
    return "?";
}

// "id:name=rate" for an event, "id:name TYPE(inputs)" for a gate, "#id" for
// an element met before in this walk.
void describe(const DftElement& e, std::set<const DftElement*>& seen, std::ostream& out) {
    if (!seen.insert(&e).second) {
        out << '#' << e.getId();
        return;
    }
    out << e.getId() << ':' << e.getName();
    if (e.isGate()) {
        out << ' ' << typeName(e.getType());
        EXPECT_EQ(e.getRate(), 0.0);
    } else {
        out << '=' << e.getRate();
    }
    if (e.getChildren().empty()) return;
    out << '(';
    const char* separator = "";
    for (const DftElement* child : e.getChildren()) {
        out << separator;
        describe(*child, seen, out);
        separator = ", ";
    }
    out << ')';
}

std::string describe(const DftElement& top) {
    std::set<const DftElement*> seen;
    std::ostringstream out;
    describe(top, seen, out);
    return out.str();
}

// The message of the DftInputError that building raises, or "(built)".
std::string buildError(const std::string& xml) {
    try {
        build(xml);
    } catch (const DftInputError& e) {
        EXPECT_EQ(e.getStatus(), 1);
        EXPECT_EQ(e.getStream(), DftInputError::STANDARD_OUTPUT);
        return e.what();
    }
    return "(built)";
}

TEST(DftXmlReaderTest, GraphsOfValidTrees) {
    const struct {
        const char* what;
        const char* xml;
        const char* graph;
    } cases[] = {
        {"single event", "<dft><event name='A'/></dft>", "0:A=1.5"},
        {"or gate", "<dft><gate name='top' type='OR'><event name='A'/><event name='B'/></gate></dft>",
         "0:top OR(1:A=1.5, 2:B=2)"},
        // The inputs of an element get ids together; the last input's inputs come next.
        {"id order",
         "<dft><gate name='G' type='AND'><gate name='X' type='OR'><event name='A'/><event name='B'/></gate>"
         "<gate name='Y' type='NULL'><event name='C'/></gate></gate></dft>",
         "0:G AND(1:X OR(4:A=1.5, 5:B=2), 2:Y NULL(3:C=0.25))"},
        {"event named twice",
         "<dft><gate name='top' type='AND'><event name='A'/>"
         "<gate name='G' type='OR'><event name='A'/><event name='B'/></gate></gate></dft>",
         "0:top AND(1:A=1.5, 2:G OR(#1, 3:B=2))"},
        {"siblings named alike", "<dft><gate name='top' type='AND'><event name='A'/><event name='A'/></gate></dft>",
         "0:top AND(1:A=1.5, #1)"},
        {"shared event in two subtrees",
         "<dft><gate name='system' type='AND'><gate name='either' type='OR'><event name='A'/><event name='B'/></gate>"
         "<gate name='both' type='AND'><event name='A'/><event name='C'/></gate></gate></dft>",
         "0:system AND(1:either OR(3:A=1.5, 5:B=2), 2:both AND(#3, 4:C=0.25))"},
        // A gate mentioned again by name, after and before its definition; a
        // mention's own inputs are not read (no rate is needed for "nobody").
        {"gate mentioned after",
         "<dft><gate name='top' type='OR'><gate name='G' type='AND'><event name='A'/><event name='B'/></gate>"
         "<gate name='H' type='PAND'><gate name='G' type='OR'><event name='nobody'/></gate>"
         "<event name='C'/></gate></gate></dft>",
         "0:top OR(1:G AND(4:A=1.5, 5:B=2), 2:H PAND(#1, 3:C=0.25))"},
        {"gate mentioned before",
         "<dft><gate name='top' type='OR'><gate name='H' type='PAND'><gate name='G' type='AND'/><event name='C'/>"
         "</gate><gate name='G' type='AND'><event name='A'/><event name='B'/></gate></gate></dft>",
         "0:top OR(1:H PAND(2:G AND(3:A=1.5, 4:B=2), 5:C=0.25), #2)"},
        // Comments and text are skipped; only the first element child of the
        // document element is read.
        {"skipped nodes",
         "<dft><!-- c -->text<gate name='top' type='OR'>note<!-- x --><event name='A'/></gate>"
         "<event name='no rate'/></dft>",
         "0:top OR(1:A=1.5)"},
        {"gate without a name", "<dft><gate type='AND'><event name='A'/></gate></dft>", "0: AND(1:A=1.5)"},
        {"inputs of an event", "<dft><event name='A'><event name='B'/></event></dft>", "0:A=1.5(1:B=2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Graph graph = build(c.xml);
        ASSERT_NE(graph.top, nullptr);
        EXPECT_EQ(describe(*graph.top), c.graph);
        // Ids are dense: the store holds exactly the graph's elements, element i having id i.
        for (std::size_t i = 0; i < graph.store.size(); ++i) EXPECT_EQ(graph.store[i]->getId(), i);
    }
}

TEST(DftXmlReaderTest, ContentErrors) {
    const struct {
        const char* xml;
        const char* message;
    } cases[] = {
        {"<dft/>", "Empty DFT!"},
        {"<dft> <!-- later --> text </dft>", "Empty DFT!"},
        {"<dft><gate name='top' type='OR'><basic name='A'/></gate></dft>", "Invalid XML element: basic"},
        {"<dft><gate name='top'><event name='A'/></gate></dft>", "Wrong gate: "},
        {"<dft><gate name='top' type='or'><event name='A'/></gate></dft>", "Wrong gate: or"},
        {"<dft><gate name='top' type='OR'><event name='D'/></gate></dft>", "No rate specified for event: D"},
        // A mention of a known name is still an element of its own kind.
        {"<dft><gate name='top' type='AND'><event name='A'/><gate name='A'/></gate></dft>", "Wrong gate: "},
        {"<dft><gate name='top' type='AND'/></dft>", "Gate without inputs: top"},
        {"<dft><gate name='top' type='OR'><event name='A'/><gate name='G' type='PAND'>only text</gate></gate></dft>",
         "Gate without inputs: G"},
        {"<dft><gate name='top' type='OR'><gate name='top' type='OR'/></gate></dft>",
         "Cycle in DFT through element: top"},
        {"<dft><gate name='top' type='OR'><event name='A'/><gate name='X' type='AND'><event name='B'/>"
         "<gate name='Y' type='OR'><gate name='X' type='AND'/></gate></gate></gate></dft>",
         "Cycle in DFT through element: X"},
        {"<dft><event name='A'><gate name='G' type='OR'><event name='A'/></gate></event></dft>",
         "Cycle in DFT through element: A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(buildError(c.xml), c.message);
    }
}

TEST(DftXmlReaderTest, DocumentWithoutElementIsStatusSix) {
    const Document document(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    try {
        getDftDocumentElement(*document);
        ADD_FAILURE() << "no error";
    } catch (const DftInputError& e) {
        EXPECT_EQ(e.getStatus(), 6);
        EXPECT_EQ(e.getStream(), DftInputError::STANDARD_ERROR);
        EXPECT_STREQ(e.what(), "");
    }
    EXPECT_EQ(getXmlCharsAsString(nullptr), "");
}

// Deep and wide trees are built without recursion and keep their ids dense.
TEST(DftXmlReaderTest, DeepAndWideTrees) {
    const int depth = 200;  // below the parser's own nesting limit
    std::string deep = "<dft>";
    for (int i = 0; i < depth; ++i) deep += "<gate name='g" + std::to_string(i) + "' type='OR'>";
    deep += "<event name='A'/>";
    for (int i = 0; i < depth; ++i) deep += "</gate>";
    deep += "</dft>";
    const Graph deepGraph = build(deep);
    ASSERT_NE(deepGraph.top, nullptr);
    const DftElement* element = deepGraph.top;
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(element->getChildren().size(), 1u);
        EXPECT_EQ(element->getId(), unsigned(i));
        element = element->getChildren()[0];
    }
    EXPECT_EQ(element->getName(), "A");
    EXPECT_EQ(element->getId(), unsigned(depth));

    const int width = 5000;
    DftRateMap rates;
    std::string wide = "<dft><gate name='top' type='AND'>";
    for (int i = 0; i < width; ++i) {
        rates["e" + std::to_string(i)] = i;
        wide += "<event name='e" + std::to_string(i) + "'/><event name='e" + std::to_string(i) + "'/>";
    }
    wide += "</gate></dft>";
    const Graph wideGraph = build(wide, rates);
    ASSERT_NE(wideGraph.top, nullptr);
    ASSERT_EQ(wideGraph.top->getChildren().size(), 2u * width);
    EXPECT_EQ(wideGraph.store.size(), 1u + width);
    for (int i = 0; i < width; ++i) {
        const DftElement* first = wideGraph.top->getChildren()[2 * i];
        EXPECT_EQ(first, wideGraph.top->getChildren()[2 * i + 1]);
        EXPECT_EQ(first->getId(), unsigned(i + 1));
        EXPECT_EQ(first->getRate(), double(i));
    }
}

}  // namespace
