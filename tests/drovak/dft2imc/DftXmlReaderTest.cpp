// Building the element graph from a parsed document: ids and inputs, names
// that denote one element wherever they recur, what is skipped, and the
// content errors with their messages, among them elements of one name that
// disagree.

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

// As the reader does: attribute values first, then the graph.
Graph build(const std::string& xml, const DftRateMap& rates = kRates) {
    Graph graph;
    const Document document = readXml(xml);
    if (!document) return graph;
    resolveDftAttributeValues(*document);
    graph.top = createDft(getDftDocumentElement(*document), rates, graph.store);
    return graph;
}

std::string references(const char* reference, unsigned count) {
    std::string text;
    for (unsigned i = 0; i < count; ++i) text += reference;
    return text;
}

// The entity q stands for 10,000 bytes, 10,001 toward the bound of 1 MB
// (1,048,576) that the entities in the attribute values of one file may
// stand for in all, each reference replaced counting one byte. 104
// references to q fit, 105 do not. (Entities that nest deeper in so short a
// document the parser takes for billion laughs.)
const std::string kTenThousandBytes = "<!ENTITY q '" + std::string(10000, 'x') + "'>";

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
        std::string xml;
        std::string graph;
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
        // A gate defined again after its definition (an AND gate's inputs in
        // any order and repeated), and mentioned before it; a repeat's inputs
        // are not built again.
        {"gate defined again after",
         "<dft><gate name='top' type='OR'><gate name='G' type='AND'><event name='A'/><event name='B'/></gate>"
         "<gate name='H' type='PAND'><gate name='G' type='AND'><event name='B'/><event name='A'/><event name='B'/>"
         "</gate><event name='C'/></gate></gate></dft>",
         "0:top OR(1:G AND(4:A=1.5, 5:B=2), 2:H PAND(#1, 3:C=0.25))"},
        {"pand defined again in its order",
         "<dft><gate name='top' type='AND'><gate name='P' type='PAND'><event name='A'/><event name='B'/></gate>"
         "<gate name='Q' type='OR'><gate name='P' type='PAND'><event name='A'/><event name='B'/></gate></gate>"
         "</gate></dft>",
         "0:top AND(1:P PAND(3:A=1.5, 4:B=2), 2:Q OR(#1))"},
        // A mention created before the definition is read reads the definition's inputs.
        {"mention beside its later definition",
         "<dft><gate name='top' type='AND'><gate name='G' type='AND'/><gate name='G' type='AND'><event name='A'/>"
         "</gate></gate></dft>",
         "0:top AND(1:G AND(2:A=1.5), #1)"},
        {"mention taken before its definition",
         "<dft><gate name='top' type='AND'><gate name='Y' type='OR'><gate name='G' type='AND'><event name='A'/>"
         "<event name='B'/></gate></gate><gate name='X' type='OR'><gate name='G' type='AND'/></gate></gate></dft>",
         "0:top AND(1:Y OR(3:G AND(4:A=1.5, 5:B=2)), 2:X OR(#3))"},
        {"gate mentioned before",
         "<dft><gate name='top' type='OR'><gate name='H' type='PAND'><gate name='G' type='AND'/><event name='C'/>"
         "</gate><gate name='G' type='AND'><event name='A'/><event name='B'/></gate></gate></dft>",
         "0:top OR(1:H PAND(2:G AND(3:A=1.5, 4:B=2), 5:C=0.25), #2)"},
        // Comments and text are skipped; further element children of the
        // document element are the top element again.
        {"skipped nodes",
         "<dft><!-- c -->text<gate name='top' type='OR'>note<!-- x --><event name='A'/></gate>"
         "<gate name='top' type='OR'/><gate name='top' type='OR'><event name='A'/></gate></dft>",
         "0:top OR(1:A=1.5)"},
        {"gate with an empty name", "<dft><gate name='' type='AND'><event name='A'/></gate></dft>",
         "0: AND(1:A=1.5)"},
        // Entity and character references stand for their text, within
        // entities too.
        {"entities in attribute values",
         "<!DOCTYPE dft [<!ENTITY t 'O&r;'> <!ENTITY r 'R'> <!ENTITY a '&#38;#65;'> <!ENTITY s '&#x73;y&amp;'>]>"
         "<dft><gate name='&s;&s;' type='&t;'><event name='&a;'/></gate></dft>",
         "0:sy&sy& OR(1:A=1.5)"},
        // A default that the document type gives reads as the same value
        // written in the element would.
        {"defaults of the document type",
         "<!DOCTYPE dft [<!ENTITY t 'OR'> <!ENTITY b '&#66;'> <!ATTLIST gate name CDATA 'a&amp;b' type CDATA '&t;'>"
         "<!ATTLIST event name CDATA '&#65;'>]><dft><gate><event/><event name='&b;'/></gate></dft>",
         "0:a&b OR(1:A=1.5, 2:B=2)"},
        // The first declaration of an attribute counts; one written counts
        // before either.
        {"defaults declared twice or written",
         "<!DOCTYPE dft [<!ENTITY t 'AND'> <!ATTLIST gate type CDATA '&t;' name CDATA 'g'>"
         "<!ATTLIST gate type CDATA 'OR'>]>"
         "<dft><gate><gate name='&#71;' type='O&#82;'><event name='A'/></gate><event name='C'/></gate></dft>",
         "0:g AND(1:G OR(3:A=1.5), 2:C=0.25)"},
        // Up to the bound, however long.
        {"entities up to the bound",
         "<!DOCTYPE dft [" + kTenThousandBytes + "<!ENTITY A 'A'>]><dft><gate name='top' type='OR'>"
         "<event name='A'/><gate name='" + references("&q;", 104) + "' type='AND'><event name='&A;'/></gate></gate>"
         "</dft>",
         "0:top OR(1:A=1.5, 2:" + std::string(1040000, 'x') + " AND(#1))"},
        // Attributes in a namespace are others than those of their local
        // names, in any order.
        {"attributes in a namespace",
         "<dft xmlns:x='urn:x'><gate x:name='other' name='top' x:type='AND' type='OR'>"
         "<event x:name='B' name='A'/><event name='B' x:name='C'/></gate></dft>",
         "0:top OR(1:A=1.5, 2:B=2)"},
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
    const std::string pastTheBound =
        ", the entities in the attribute values of the file stand for more than 1048576 bytes, far more than a model "
        "needs";
    const struct {
        std::string xml;
        std::string message;
    } cases[] = {
        {"<dft/>", "Empty DFT!"},
        {"<dft> <!-- later --> text </dft>", "Empty DFT!"},
        {"<dft><gate name='top' type='OR'><basic name='A'/></gate></dft>", "Invalid XML element: basic"},
        {"<dft><gate name='top'><event name='A'/></gate></dft>", "Attribute 'type' missing from gate 'top' on line 1"},
        {"<dft>\n<gate name='top' type='OR'>\n\n<gate name='G'><event name='A'/></gate></gate></dft>",
         "Attribute 'type' missing from gate 'G' on line 4"},
        {"<dft><gate name='top' type='or'><event name='A'/></gate></dft>", "Wrong gate: or (gate 'top' on line 1)"},
        {"<dft><gate name='top' type=''><event name='A'/></gate></dft>",
         "Wrong gate: the type is empty (gate 'top' on line 1)"},
        // A gate is one element by its name: without one it cannot be told apart.
        {"<dft><gate type='AND'><event name='A'/></gate></dft>", "Attribute 'name' missing from gate on line 1"},
        {"<dft>\n<gate name='top' type='OR'><event name='A'/>\n<gate type='OR'><event name='B'/></gate></gate></dft>",
         "Attribute 'name' missing from gate on line 3"},
        {"<dft><gate><event name='A'/></gate></dft>", "Attribute 'name' missing from gate on line 1"},
        {"<dft><gate name='top' type='OR'><event name='D'/></gate></dft>", "No rate specified for event: D"},
        // An event is one element by its name, which gives its rate too.
        {"<dft><event/></dft>", "Attribute 'name' missing from event on line 1"},
        {"<dft>\n<gate name='top' type='OR'><event name='A'/>\n<event/></gate></dft>",
         "Attribute 'name' missing from event on line 3"},
        {"<dft><event><event name='A'/></event></dft>", "Attribute 'name' missing from event on line 1"},
        {"<dft xmlns:x='urn:x'><gate name='top' type='OR'><event x:name='A'/></gate></dft>",
         "Attribute 'name' missing from event on line 1"},
        // Elements and attributes in a namespace are not the tree's.
        {"<dft xmlns:x='urn:x'><x:gate name='top' type='OR'><event name='A'/></x:gate></dft>",
         "Invalid XML element: {urn:x}gate"},
        {"<dft xmlns='urn:x'><gate name='top' type='OR'><event name='A'/></gate></dft>",
         "Invalid XML element: {urn:x}gate"},
        {"<dft xmlns:x='urn:x'><gate name='top' type='OR'><x:event name='A'/></gate></dft>",
         "Invalid XML element: {urn:x}event"},
        {"<dft xmlns:x='urn:x'><gate name='top' x:type='OR'><event name='A'/></gate></dft>",
         "Attribute 'type' missing from gate 'top' on line 1"},
        {"<dft xmlns:x='urn:x'><gate x:name='top' type='OR'><event name='A'/></gate></dft>",
         "Attribute 'name' missing from gate on line 1"},
        // A mention of a known name is still an element of its own kind.
        {"<dft><gate name='top' type='AND'><event name='A'/><gate name='A'/></gate></dft>",
         "Attribute 'type' missing from gate 'A' on line 1"},
        // A basic event has no inputs: what it holds would be dropped.
        {"<dft><event name='A'><event name='B'/></event></dft>",
         "Element nested in basic event 'A' on line 1: event 'B' on line 1"},
        {"<dft>\n<gate name='top' type='OR'>\n<event name='C'/>\n<event name='A'>\n\n<gate name='G' type='OR'>"
         "<event name='B'/></gate></event></gate></dft>",
         "Element nested in basic event 'A' on line 4: gate 'G' on line 6"},
        {"<dft><gate name='top' type='OR'><event name='A'/><event name='A'>text<note/></event></gate></dft>",
         "Element nested in basic event 'A' on line 1: note on line 1"},
        {"<dft><event name='A'><note name=''/></event></dft>",
         "Element nested in basic event 'A' on line 1: note '' on line 1"},
        // Before its rate is looked up.
        {"<dft><event name='D'><event name='A'/></event></dft>",
         "Element nested in basic event 'D' on line 1: event 'A' on line 1"},
        {"<dft><gate name='top' type='AND'/></dft>", "Gate without inputs: top"},
        {"<dft><gate name='top' type='OR'><event name='A'/><gate name='G' type='PAND'>only text</gate></gate></dft>",
         "Gate without inputs: G"},
        {"<dft><gate name='top' type='OR'><gate name='top' type='OR'/></gate></dft>",
         "Cycle in DFT through element: top"},
        {"<dft><gate name='top' type='OR'><event name='A'/><gate name='X' type='AND'><event name='B'/>"
         "<gate name='Y' type='OR'><gate name='X' type='AND'/></gate></gate></gate></dft>",
         "Cycle in DFT through element: X"},
        // The tree's own errors come before an event without a rate.
        {"<dft><gate name='top' type='OR'><event name='D'/><gate name='G' type='AND'/></gate></dft>",
         "Gate without inputs: G"},
        {"<dft><gate name='top' type='OR'><event name='D'/><gate name='top' type='OR'/></gate></dft>",
         "Cycle in DFT through element: top"},
        {"<dft><gate name='top' type='AND'><gate name='X' type='OR'><event name='D'/><gate name='X' type='OR'/>"
         "</gate><event name='E'/></gate></dft>",
         "Cycle in DFT through element: X"},
        // Through an event's inputs, were they read.
        {"<dft><event name='A'><gate name='G' type='OR'><event name='A'/></gate></event></dft>",
         "Element nested in basic event 'A' on line 1: gate 'G' on line 1"},
        // Read as written, a default is an element's own.
        {"<!DOCTYPE dft [<!ENTITY t 'XOR'> <!ATTLIST gate type CDATA '&t;'>]>"
         "<dft><gate name='top'><event name='A'/></gate></dft>",
         "Wrong gate: XOR (gate 'top' on line 1)"},
        // The entities in the attribute values of a file stand for 1 MB at
        // most, in one value or in all, a default counted for each element
        // that takes it.
        {"<!DOCTYPE dft [" + kTenThousandBytes + "]><dft>\n<gate name='top' type='OR'>\n<event name='A'/>"
         "<event name='" + references("&q;", 105) + "'/></gate></dft>",
         "Attribute 'name' of event on line 3: with it" + pastTheBound},
        {"<!DOCTYPE dft [" + kTenThousandBytes + "]><dft><gate name='top' type='OR'>\n<event name='A' x='" +
             references("&q;", 60) + "'/>\n<event name='B' y='" + references("&q;", 60) + "'/></gate></dft>",
         "Attribute 'y' of event on line 3: with it" + pastTheBound},
        {"<!DOCTYPE dft [" + kTenThousandBytes + "<!ATTLIST event note CDATA '" + references("&q;", 60) +
             "'>]><dft><gate name='top' type='OR'>\n<event name='A'/>\n<event name='B'/></gate></dft>",
         "Attribute 'note' of event on line 3: with the default that the document type gives it" + pastTheBound},
        // References that stand for no text count too.
        {"<!DOCTYPE dft [<!ENTITY e ''> <!ENTITY f '" + references("&e;", 1100) + "'>]><dft>"
         "<event name='" + references("&f;", 1000) + "'/></dft>",
         "Attribute 'name' of event on line 1: with it" + pastTheBound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml.substr(0, 300));
        EXPECT_EQ(buildError(c.xml), c.message);
    }
}

// A name denotes one element, built from one of the elements of that name;
// the others would be dropped unread, so they must say the same.
TEST(DftXmlReaderTest, ElementsOfOneNameThatDisagreeAreRefused) {
    const struct {
        const char* what;
        const char* xml;
        const char* message;
    } cases[] = {
        {"and, then or", "<dft><gate name='top' type='AND'><gate name='G' type='AND'><event name='A'/>"
                         "<event name='B'/></gate><gate name='H' type='OR'><gate name='G' type='OR'><event name='A'/>"
                         "<event name='B'/></gate></gate></gate></dft>",
         "Element 'G' defined twice, differently: as AND(A, B) on line 1 and as OR(A, B) on line 1"},
        // The definition that was built dropped B.
        {"an input fewer", "<dft><gate name='top' type='AND'><gate name='G' type='OR'><event name='A'/></gate>"
                           "<gate name='H' type='AND'><event name='C'/><gate name='G' type='OR'><event name='A'/>"
                           "<event name='B'/></gate></gate></gate></dft>",
         "Element 'G' defined twice, differently: as OR(A) on line 1 and as OR(A, B) on line 1"},
        {"pand inputs in another order",
         "<dft><gate name='top' type='AND'><gate name='P' type='PAND'><event name='A'/><event name='B'/></gate>"
         "<gate name='Q' type='OR'><gate name='P' type='PAND'><event name='B'/><event name='A'/></gate></gate>"
         "</gate></dft>",
         "Element 'P' defined twice, differently: as PAND(A, B) on line 1 and as PAND(B, A) on line 1"},
        {"mention of another type", "<dft><gate name='top' type='AND'><gate name='G' type='AND'><event name='A'/>"
                                    "<event name='B'/></gate><gate name='G' type='OR'/></gate></dft>",
         "Element 'G' defined twice, differently: as AND(A, B) on line 1 and as OR on line 1"},
        {"mention before the definition", "<dft><gate name='top' type='AND'><gate name='G' type='PAND'/>"
                                          "<gate name='G' type='AND'><event name='A'/></gate></gate></dft>",
         "Element 'G' defined twice, differently: as PAND on line 1 and as AND(A) on line 1"},
        {"event, then gate", "<dft><gate name='top' type='AND'><event name='A'/><gate name='G' type='OR'>"
                             "<gate name='A' type='OR'><event name='B'/></gate></gate></gate></dft>",
         "Element 'A' defined twice, differently: as event on line 1 and as OR(B) on line 1"},
        // A gate's name has no rate, which is not what is wrong.
        {"gate, then event without rate",
         "<dft>\n<gate name='top' type='AND'>\n<gate name='G' type='OR'><event name='A'/></gate>\n"
         "<gate name='H' type='OR'><event name='B'/>\n<event name='G'/></gate></gate></dft>",
         "Element 'G' defined twice, differently: as OR(A) on line 3 and as event on line 5"},
        {"event without rate, then gate",
         "<dft>\n<gate name='top' type='AND'>\n<event name='G'/>\n<gate name='H' type='OR'>\n"
         "<gate name='G' type='OR'><event name='A'/></gate></gate></gate></dft>",
         "Element 'G' defined twice, differently: as event on line 3 and as OR(A) on line 5"},
        {"top gate, then event without rate",
         "<dft><gate name='top' type='OR'><event name='A'/><gate name='G' type='OR'><event name='top'/></gate>"
         "</gate></dft>",
         "Element 'top' defined twice, differently: as OR(A, G) on line 1 and as event on line 1"},
        // Its parents agree, so only the walk into a repeat's inputs finds it.
        {"deep in a repeat",
         "<dft><gate name='top' type='AND'><gate name='G' type='OR'><event name='A'/><gate name='X' type='AND'>"
         "<event name='B'/><event name='C'/></gate></gate><gate name='H' type='OR'><gate name='G' type='OR'>"
         "<event name='A'/><gate name='X' type='AND'><event name='B'/></gate></gate></gate></gate></dft>",
         "Element 'X' defined twice, differently: as AND(B, C) on line 1 and as AND(B) on line 1"},
        {"second top element", "<dft><gate name='top' type='OR'><event name='A'/></gate>"
                               "<gate name='spare' type='OR'><event name='B'/></gate></dft>",
         "More than one top element: 'top' on line 1 and 'spare' on line 1"},
        {"second top element of another kind", "<dft><event name='A'/><note/></dft>",
         "More than one top element: 'A' on line 1 and '' on line 1"},
        {"top element again, differently", "<dft><gate name='top' type='OR'><event name='A'/></gate>"
                                           "<gate name='top' type='AND'><event name='A'/></gate></dft>",
         "Element 'top' defined twice, differently: as OR(A) on line 1 and as AND(A) on line 1"},
        {"lines",
         "<dft>\n<gate name='top' type='AND'>\n<gate name='G' type='AND'><event name='A'/></gate>\n"
         "<gate name='H' type='OR'>\n\n<gate name='G' type='NULL'><event name='A'/></gate></gate></gate></dft>",
         "Element 'G' defined twice, differently: as AND(A) on line 3 and as NULL(A) on line 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(buildError(c.xml), c.message);
    }
}

// libxml2 stores one line number for every line from 65535 on.
TEST(DftXmlReaderTest, DisagreementBeyondTheLinesCountedNamesNoLine) {
    const std::string xml = "<dft><gate name='top' type='AND'><gate name='G' type='AND'><event name='A'/></gate>" +
                            std::string(70000, '\n') +
                            "<gate name='G' type='OR'><event name='A'/></gate></gate></dft>";
    EXPECT_EQ(buildError(xml), "Element 'G' defined twice, differently: as AND(A) on line 1 and as OR(A)");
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
