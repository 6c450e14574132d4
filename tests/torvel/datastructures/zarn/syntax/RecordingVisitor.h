/*
 * A visitor test double that makes double dispatch visible: the visit overloads note their kind
 * and the node they received, then return one preset tree. It neither walks into children nor
 * touches the node.
 */
#pragma once

#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"

#include <string>
#include <vector>

namespace testparts {

// Records which visit operation was called with which node and answers a
// preset result.
class RecordingVisitor : public torvel::ExpressionTreeVisitor {
public:
    // The answer may be null and is not owned: the visitor never deletes it, so it has to be kept
    // alive by the test.
    explicit RecordingVisitor(torvel::ZarnExpressionTree* answer) : mAnswer(answer) {}

    torvel::ZarnExpressionTree* visit(const torvel::ZarnVariable* node) override {
        return record("variable", node);
    }
    torvel::ZarnExpressionTree* visit(const torvel::ZarnValue* node) override {
        return record("value", node);
    }
    torvel::ZarnExpressionTree* visit(const torvel::BinaryOperator* node) override {
        return record("binary", node);
    }
    torvel::ZarnExpressionTree* visit(const torvel::UnaryOperator* node) override {
        return record("unary", node);
    }
    torvel::ZarnExpressionTree* visit(const torvel::CaseOperator* node) override {
        return record("case", node);
    }
    torvel::ZarnExpressionTree* visit(const torvel::RealisedVariable* node) override {
        return record("realised", node);
    }

    // Grows in step with nodes: entry i of both describes the same visit.
    std::vector<std::string> calls;
    // Holds the address as the visit overload's parameter type. Cast an entry back to that class
    // first, for example BinaryOperator for "binary", before converting to any other base.
    std::vector<const void*> nodes;

private:
    torvel::ZarnExpressionTree* record(const char* kind, const void* node) {
        calls.push_back(kind);
        nodes.push_back(node);
        return mAnswer;
    }

    torvel::ZarnExpressionTree* mAnswer;
};

}  // namespace testparts
