#pragma once

#include "torvel/algorithms/parser/ZarnXmlParser.h"
#include "torvel/datastructures/zarn/syntax/ZarnBinding.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnDataTypes.h"

#include <xercesc/dom/DOMElement.hpp>

#include <memory>
#include <string>
#include <vector>

namespace torvel {

class Clause;
class LinExp;
class ZarnComponentImplementation;
class ZarnConnection;
class ZarnDataSubcomponent;
class ZarnExpressionTree;
class ZarnFlow;
class ZarnLinearExpression;
class ZarnMode;
class ZarnPackageConstructor;
class ZarnSubComponent;
class ZarnTrajectoryEquation;
class ZarnTransition;
template <class T>
class TypedZarnExpressionTree;

// Reads the component implementations ("ComponentImplementation") of a
// subpackage: modes with invariants and trajectory equations, normal and
// reactivation transitions, connections, flows, subcomponents and data
// subcomponents. Guards and invariants come as a boolean expression plus
// the same condition split into clauses of linear constraints.
//
// Ids of modes, transitions and subcomponents come from the process-wide
// counters of ZarnComponentImplementationConstructor: per implementation
// first all its modes, then its normal transitions, then its reactivation
// transitions, then its subcomponents, whatever the order in the file. Ids
// taken before a failure stay taken.
//
// Every expression the model keeps must be buildable: an assignment, a flow,
// a linear constraint's constant, a term's factor or variable that the
// expression reader gives as null makes the model unreadable
// (ZarnXmlCorruptedZarnException naming the element), and so does what the
// syntax classes refuse (an operator that is not a comparison in a linear
// constraint). A trajectory equation needs a continuous variable and a
// constant rate of type int, real or continuous.
class ZarnXmlParser::TypeImplParser : public parser::AbstractZarnXmlParser {
public:
    // `expressions` outlives this reader.
    TypeImplParser(parser::XmlContext& context, const ExpressionParser* expressions);
    ~TypeImplParser() override;

    // Adds every implementation of the subpackage's "implementations" child
    // (required) to the package.
    void parseSubpackageImpls(ZarnPackageConstructor& constructor, const xercesc::DOMElement* subpackage) const;
    // The name is "<type>.<implementation>"; the type must be declared in the
    // package being read (UnknownTypeException otherwise).
    std::unique_ptr<ZarnComponentImplementation> parseComponentImplementation(
        const xercesc::DOMElement* implementation, const ZarnPackageConstructor& constructor) const;

    std::vector<std::unique_ptr<ZarnMode>> parseModes(const xercesc::DOMElement* modes) const;
    std::unique_ptr<ZarnMode> parseMode(const xercesc::DOMElement* mode) const;
    std::vector<std::unique_ptr<Clause>> parseClauses(const xercesc::DOMElement* clauses) const;
    std::vector<std::unique_ptr<ZarnTrajectoryEquation>> parseTrajectories(
        const xercesc::DOMElement* trajectories) const;
    std::vector<std::unique_ptr<ZarnTransition>> parseTransitions(const xercesc::DOMElement* transitions) const;
    std::unique_ptr<ZarnTransition> parseTransition(const xercesc::DOMElement* transition) const;

    // `event` is set for event connections, clear for data connections.
    std::vector<std::unique_ptr<ZarnConnection>> parseConnections(const xercesc::DOMElement* connections,
                                                                  bool event) const;
    std::unique_ptr<ZarnConnection> parseConnection(const xercesc::DOMElement* connection, bool event) const;
    std::vector<std::unique_ptr<ZarnFlow>> parseFlows(const xercesc::DOMElement* flows) const;
    std::unique_ptr<ZarnFlow> parseFlow(const xercesc::DOMElement* flow) const;
    std::vector<std::unique_ptr<ZarnSubComponent>> parseSubcomponents(
        const xercesc::DOMElement* subcomponents) const;
    std::unique_ptr<ZarnSubComponent> parseSubcomponent(const xercesc::DOMElement* subcomponent) const;
    // Accesses first, then running on, then stored in.
    std::vector<ZarnBinding> parseSubcomponentBindings(const xercesc::DOMElement* subcomponent) const;
    std::vector<std::unique_ptr<ZarnDataSubcomponent>> parseDataSubcomponents(
        const xercesc::DOMElement* dataSubcomponents) const;
    std::unique_ptr<ZarnDataSubcomponent> parseDataSubcomponent(const xercesc::DOMElement* dataSubcomponent) const;

private:
    // The expression of `element`; null refused as `what` could not be built.
    std::unique_ptr<ZarnExpressionTree> requireExpression(const xercesc::DOMElement* element,
                                                          const std::string& what) const;
    // The boolean expression of `element`; null or another type refused with
    // `refusal`.
    std::unique_ptr<TypedZarnExpressionTree<ZarnBool>> booleanExpression(const xercesc::DOMElement* element,
                                                                         const std::string& refusal) const;
    // A guard or invariant: the condition of `condition` and the clauses of
    // the "clauses" child of `parent`, which must be there (`missing`).
    std::unique_ptr<ZarnLinearExpression> linearExpression(const xercesc::DOMElement* condition,
                                                           const std::string& refusal,
                                                           const xercesc::DOMElement* parent,
                                                           const std::string& missing) const;
    std::unique_ptr<LinExp> parseLinExp(const xercesc::DOMElement* linExp) const;
    std::unique_ptr<ZarnTrajectoryEquation> parseTrajectory(const xercesc::DOMElement* trajectory) const;

    const ExpressionParser* mExpressions;
};

}  // namespace torvel
