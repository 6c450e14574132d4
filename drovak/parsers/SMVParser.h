#ifndef DROVAK_PARSERS_SMVPARSER_H
#define DROVAK_PARSERS_SMVPARSER_H

// Reader of a symbolic transition system dumped as decision diagrams in
// XML: the variable declarations (element "variables") and the diagrams
// (elements "dd" of type "initial_state", "trans", "label_map",
// "atomic_prop" and "tau") become an interactive Markov chain on a
// decision-diagram manager of the reader's own.
//
// Declarations ("index", "type" "ps", "ns", "in" or "la", "name", and
// "corr" pairing each present-state bit with its next-state bit) make the
// variable table; free indices become the auxiliary and block-number
// variables. The whole document is checked before the first manager
// variable exists, but for rates from one state to another that add up,
// over their actions, past the largest double, which only the built
// diagrams tell; every fault of the dump is a trelkin::ParseError. So is a
// rate past the largest double that a minimisation of the chain adds up
// later: the chain names the dump.
//
// Variable orders: while the diagrams are built, a topological order of
// the variables that the transition diagram tests below one another (each
// present-state bit followed by its auxiliary partner, the block numbers
// last); afterwards, the order for refinement, in which each present-state
// bit is followed by its next-state and auxiliary partners.
//
// A reader reads one file.

#include "drovak/parsers/DumpDiagram.h"

#include "sevrin/ImcInterface.h"

#include "trelkin-1.5/src/IMC.h"
#include "trelkin-1.5/src/VarInfo.h"

#include "dd/Cudd.h"

#include <boost/shared_ptr.hpp>

#include <libxml/tree.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace drovak {

class SMVParser {
public:
    // No more variables than this: a larger index is refused rather than
    // filling the manager with unused variables.
    static constexpr unsigned maxVariables = 1u << 16;

    explicit SMVParser(unsigned verbosity);
    ~SMVParser();
    SMVParser(const SMVParser&) = delete;
    SMVParser& operator=(const SMVParser&) = delete;

    // Reads the dump at path. labels maps the names of "atomic_prop"
    // diagrams to label ids. The chain is the caller's.
    sevrin::ImcInterface* parse(const std::string& path, const std::map<std::string, unsigned>& labels);

    // What parse settled: the variable table as read (before the chain
    // rebuilt its own), the construction order and the order for
    // refinement (variable index by level).
    const trelkin::VarInfoTable& getVariableTable() const;
    const std::vector<unsigned>& getConstructionOrder() const;
    const std::vector<unsigned>& getRefinementOrder() const;
    boost::shared_ptr<Cudd> getManager() const;

private:
    struct DocumentDeleter {
        void operator()(xmlDoc* document) const;
    };

    void readDocument(const std::string& path);
    void findParts();
    void checkSystem();
    void parseVariableInformation();
    void checkPartners() const;
    void addMissingVariables();
    void readDiagrams();
    std::vector<std::vector<unsigned>> createVariableGraph() const;
    void createVariableOrder();
    void createBDDVariables();
    void reorder(const std::vector<unsigned>& order) const;
    BDD buildBDD(const DumpDiagram& diagram);
    ADD buildADD(const DumpDiagram& diagram);
    ADD buildADDinternal(const DumpDiagram& diagram);
    ADD buildChildPart(const DumpBranch& branch) const;
    // path names the dump in the error of rates that add up past the
    // largest double.
    trelkin::IMC createImc(const std::string& path);
    BDD computeStateSpace(const BDD& trans, const ADD& rates) const;
    std::map<unsigned, BDD> buildLabelSets(const std::map<std::string, unsigned>& labels);
    void printVariableInformation() const;
    void cleanUp();
    void info(const char* text) const;
    void finished() const;

    boost::shared_ptr<Cudd> mManager;
    unsigned mVerbosity;

    std::unique_ptr<xmlDoc, DocumentDeleter> mDocument;
    const xmlNode* mRoot = nullptr;
    const xmlNode* mVariables = nullptr;
    const xmlNode* mInitialState = nullptr;
    const xmlNode* mTrans = nullptr;
    const xmlNode* mTau = nullptr;
    const xmlNode* mLabelMap = nullptr;
    std::vector<const xmlNode*> mAtomicProps;

    unsigned numS = 0;
    unsigned mNumIn = 0;
    trelkin::VarInfoTable varinfo;
    // The checked diagrams, read before any variable exists.
    DumpDiagram mTransDiagram;
    std::unique_ptr<DumpDiagram> mInitialDiagram;
    std::unique_ptr<DumpDiagram> mRatesDiagram;
    // Label name and state set of every "atomic_prop" diagram, in document order.
    std::vector<std::pair<std::string, DumpDiagram>> mPropDiagrams;

    std::vector<unsigned> mConstructionOrder;
    std::vector<unsigned> mRefinementOrder;

    // The diagram of every node of the diagram being built, by position.
    std::vector<ADD> build_table;

    std::vector<BDD> mVarS;
    std::vector<BDD> mVarT;
    std::vector<BDD> mVarX;
    std::vector<BDD> mVarA;
    std::vector<BDD> mVarK;
};

}  // namespace drovak

#endif
