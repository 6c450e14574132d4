#pragma once

#include "torvel/algorithms/parser/XmlUtil.h"

#include <xercesc/util/XercesDefs.hpp>

#include <vector>

namespace torvel {

// The element names of the model format, member name and text, in the order
// of the table's list. Four texts occur twice, each with a member of its own
// for the reader that uses it: "passive" (unusedPassive is read by nobody,
// passive is the connection flag), "operator" (expression nodes, linear
// constraints), "default_value" and "observable" (data subcomponents, data
// ports).
#define TORVEL_ZARN_XML_TAGS(TAG) \
    TAG(clause, u"Clause") \
    TAG(clauses, u"clauses") \
    TAG(equations, u"equations") \
    TAG(cond, u"cond") \
    TAG(compileInformation, u"CompileInformation") \
    TAG(portConnection, u"PortConnection") \
    TAG(unusedPassive, u"passive") \
    TAG(sourcePort, u"source_port") \
    TAG(targetPort, u"target_port") \
    TAG(dataPortConnections, u"data_port_connections") \
    TAG(eventPortConnections, u"event_port_connections") \
    TAG(dataSubcomponent, u"DataSubcomponent") \
    TAG(dataSubcomponents, u"data_subcomponents") \
    TAG(expression, u"expression") \
    TAG(tuple, u"tuple") \
    TAG(cases, u"cases") \
    TAG(defaultExpression, u"default_expression") \
    TAG(left, u"left") \
    TAG(nodeType, u"node_type") \
    TAG(expressionOperator, u"operator") \
    TAG(right, u"right") \
    TAG(subexpression, u"subexpression") \
    TAG(dataType, u"data_type") \
    TAG(dataSubcomponentDefaultValue, u"default_value") \
    TAG(dataSubcomponentObservable, u"observable") \
    TAG(flow, u"Flow") \
    TAG(flows, u"flows") \
    TAG(formulae, u"formulae") \
    TAG(implementations, u"implementations") \
    TAG(inModes, u"in_modes") \
    TAG(linExp, u"LinExp") \
    TAG(linExpOperator, u"operator") \
    TAG(constant, u"constant") \
    TAG(terms, u"terms") \
    TAG(mode, u"Mode") \
    TAG(invariant, u"invariant") \
    TAG(invariants, u"invariants") \
    TAG(trajectories, u"trajectories") \
    TAG(type, u"type") \
    TAG(modes, u"modes") \
    TAG(name, u"name") \
    TAG(nonblocking, u"nonblocking") \
    TAG(package, u"Package") \
    TAG(packages, u"packages") \
    TAG(passive, u"passive") \
    TAG(alarm, u"alarm") \
    TAG(dataPort, u"DataPort") \
    TAG(outDataPort, u"OutDataPort") \
    TAG(dataPortDefaultValue, u"default_value") \
    TAG(distribution, u"distribution") \
    TAG(errorEventPort, u"ErrorEventPort") \
    TAG(inEventPort, u"InEventPort") \
    TAG(outEventPort, u"OutEventPort") \
    TAG(dataPortObservable, u"observable") \
    TAG(parameter, u"parameter") \
    TAG(inDataPorts, u"in_data_ports") \
    TAG(outDataPorts, u"out_data_ports") \
    TAG(inEventPorts, u"in_event_ports") \
    TAG(outEventPorts, u"out_event_ports") \
    TAG(privateSubpackage, u"private_subpackage") \
    TAG(publicSubpackage, u"public_subpackage") \
    TAG(nonDataSubcomponent, u"NonDataSubcomponent") \
    TAG(accesses, u"accesses") \
    TAG(runningOn, u"running_on") \
    TAG(storedIn, u"stored_in") \
    TAG(implementationRef, u"implementation_ref") \
    TAG(nonDataSubcomponents, u"non_data_subcomponents") \
    TAG(term, u"Term") \
    TAG(factor, u"factor") \
    TAG(var, u"var") \
    TAG(trajectoryEquationTreeNode, u"TrajectoryEquationTreeNode") \
    TAG(variable, u"variable") \
    TAG(trajectoryExpression, u"trajectory_expression") \
    TAG(modeTransition, u"ModeTransition") \
    TAG(binaryOperatorTreeNode, u"BinaryOperatorTreeNode") \
    TAG(effects, u"effects") \
    TAG(guard, u"guard") \
    TAG(label, u"label") \
    TAG(sourceMode, u"source_mode") \
    TAG(targetMode, u"target_mode") \
    TAG(trigger, u"trigger") \
    TAG(normalModeTransitions, u"normal_mode_transitions") \
    TAG(reactivationModeTransitions, u"reactivation_mode_transitions") \
    TAG(probabilisticModeTransitions, u"probabilistic_mode_transitions") \
    TAG(category, u"category") \
    TAG(componentType, u"ComponentType") \
    TAG(componentImplementation, u"ComponentImplementation") \
    TAG(types, u"types") \
    TAG(number, u"number") \
    TAG(value, u"value")

// The table of element names of the model format as UTF-16 strings of the XML
// library, so element names are compared without transcoding them. The
// strings are static literals: the table needs no memory of the library and
// may outlive it.
class ZarnXmlTags {
public:
    ZarnXmlTags();
    virtual ~ZarnXmlTags();

#define TORVEL_ZARN_XML_TAG_MEMBER(member, text) const XMLCh* const member = text;
    TORVEL_ZARN_XML_TAGS(TORVEL_ZARN_XML_TAG_MEMBER)
#undef TORVEL_ZARN_XML_TAG_MEMBER

    // Every name in the table's order.
    const std::vector<const XMLCh*>& all() const { return mAll; }

private:
    std::vector<const XMLCh*> mAll;
};

}  // namespace torvel
