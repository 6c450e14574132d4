#ifndef DROVAK_DFT2IMC_DFT2IMC_H
#define DROVAK_DFT2IMC_DFT2IMC_H

// Translation of a dynamic fault tree into one interactive Markov chain.
//
// Every element becomes a small chain of one factory. An element announces
// its failure by the action numbered with its id, and a gate listens to the
// actions of its inputs; the internal action is the largest id plus 1. The
// element chains are composed two at a time, each time the pair whose
// composition lets the largest share of its transitions be hidden at once;
// after each composition the actions no remaining chain listens to become
// internal, unreachable parts go, labels spread backwards onto the states
// whose internal steps all lead to them, and the composition is minimised.
// Weak bisimulation is a congruence for composition and hiding, so
// minimising early changes the final chain only in its state numbers, while
// it keeps the products small. The result has internal and Markovian
// transitions only.
//
// Element chains, state 0 initial, the failed state labelled when the
// element's name is an input label:
// - basic event e with rate r: 0 -r-> 1 -e-> 2;
// - OR or NULL gate g: 0 -c-> 1 for every input c, 1 -g-> 2; once an input
//   has failed, the failures of the others change nothing (they loop in 1
//   and 2), so that an input shared with other gates is never blocked;
// - AND gate g: per input c the chain 0 -c-> 1 -g-> 2, composed over g and
//   minimised; without inputs it fails at once (0 -g-> 1);
// - PAND gate g over c0 ... c(n-1): state i < n has i -ci-> i+1 and
//   i -cj-> n+2 for every j > i, and n -g-> n+1; state n+2 (an input failed
//   out of order) never fails and lets every input fail.

#include "drovak/dft2imc/DftElement.h"
#include "drovak/dft2imc/ImcAndSynchActions.h"

#include "sevrin/ImcFactoryInterface.h"
#include "sevrin/ImcInterface.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace drovak {

class Dft2Imc {
public:
    typedef std::unique_ptr<sevrin::ImcInterface> Chain;

    // inputLabels: input label -> label id; elements of those names label
    // their failed states. Without minimiseEachStep the compositions are
    // left as they are (to compare against).
    explicit Dft2Imc(const std::map<std::string, unsigned>& inputLabels, bool minimiseEachStep = true);
    virtual ~Dft2Imc();
    Dft2Imc(const Dft2Imc&) = delete;
    Dft2Imc& operator=(const Dft2Imc&) = delete;

    // A new chain owned by the caller, on a decision-diagram manager of its
    // own. The element graph is only read; a graph with a cycle is
    // translated too (an element in it listens to itself).
    sevrin::ImcInterface* computeImcForDft(const DftElement& top);

    // The largest id among the elements reachable from element, itself
    // included.
    static unsigned getMaximalEventId(const DftElement& element);

    // The composition of the chains (which stay unchanged and the caller's)
    // with every action hidden; the chains are of one factory.
    static Chain composeAndAbstractImcs(std::vector<sevrin::ImcInterface*> imcs, bool minimiseEachStep = true);

    // The pair of entries (at least two) whose composition lets the largest
    // share of their transitions be hidden: those whose actions no other
    // entry uses. Ties go to the first pair in list order; a pair without
    // transitions is taken at once.
    static std::vector<ImcAndSynchActions> getTwoImcsWithMaximalNsrd(const std::vector<ImcAndSynchActions>& entries);

    // Spreads every label backwards onto the states whose internal
    // transitions all lead to it: a choice of internal steps where one may
    // miss the label does not get it.
    static void propagateLabels(sevrin::ImcInterface& imc);
    // The actions that occur on action transitions.
    static ActionSet getActiveActionsInImc(const sevrin::ImcInterface& imc);

protected:
    // The element chains are made by the factory of the tree being
    // translated, which lives between these two calls.
    void createFactory(unsigned maximalEventId);
    void releaseFactory();

    // One chain per element reachable from top, the top element's first, in
    // the order of a depth-first walk that takes the last input next.
    std::vector<Chain> createImcsForDft(const DftElement& top);
    Chain createImcForDftElement(const DftElement& element);
    Chain createImcForBasicEvent(const DftElement& element, bool labelled);
    Chain createImcForNullGate(const DftElement& element, bool labelled);
    Chain createImcForOrGate(const DftElement& element, bool labelled);
    Chain createImcForAndGate(const DftElement& element, bool labelled);
    Chain createImcForPandGate(const DftElement& element, bool labelled);

private:
    Chain createEmptyImc(const sevrin::big_int& stateSpaceSize);
    void labelFailedState(sevrin::ImcInterface& imc, const DftElement& element, const sevrin::big_int& state,
                          bool labelled) const;

    std::map<std::string, unsigned> mInputLabels;
    bool mMinimiseEachStep;
    std::unique_ptr<sevrin::ImcFactoryInterface> mFactory;
};

// The chain of the tree for the converter, translated with inputLabels. The
// tree's rates come from the rates file at ratesPath: a rate of the chain,
// or the total rate out of one of its states, that would not be a finite
// number is an error of that file (ratesPastTheLargestDouble). Found in the
// translation, it ends the process (status 1); found in a later operation
// on the chain or on its clones, such as a minimisation, it is raised as a
// DftInputError.
std::unique_ptr<sevrin::ImcInterface> translateFaultTree(const DftElement& top,
                                                         const std::map<std::string, unsigned>& inputLabels,
                                                         const std::string& ratesPath);

}  // namespace drovak

#endif
