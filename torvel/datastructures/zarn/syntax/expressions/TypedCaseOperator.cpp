/*
 * Evaluates, copies and prints case expressions whose value trees may differ in type from the
 * node. The work that does not depend on T sits in local helpers over a plain list of condition
 * and value pointers, and the template members mostly forward to them. Evaluation runs from
 * selectTree, which finds the tree to use, through selectedValue, which evaluates and if necessary
 * converts it, to evaluateDirect, which reads the raw value. The lists hold raw pointers, so
 * ownership rests with the node, or with CopiedCases while a copy is being built.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedCaseOperator.h"

#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"
#include "torvel/datastructures/zarn/syntax/expressions/OperatorNodeSupport.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace torvel {

namespace {

constexpr std::string_view caseToken = "case";

using Condition = TypedZarnExpressionTree<ZarnBool>;

// Deep copies of a case node's trees, owned until a node takes them over.
class CopiedCases {
public:
    CopiedCases(const CaseOperator::CaseList& cases, const ZarnExpressionTree* defaultTree) {
        mCases.reserve(cases.size());
        for (const auto& [condition, value] : cases) {
            // Each copy gets an owner before the next clone runs. If a later clone throws, this
            // pair and the pairs already stored are freed.
            auto conditionCopy = copyChild(condition);
            std::unique_ptr<ZarnExpressionTree> valueCopy(value != nullptr ? value->clone()
                                                                           : nullptr);
            mCases.emplace_back(std::move(conditionCopy), std::move(valueCopy));
        }
        mDefault.reset(defaultTree != nullptr ? defaultTree->clone() : nullptr);
    }

    // The pointers in the list own nothing: they stay valid while this object holds the trees, or
    // after release() while the node that took them over lives.
    CaseOperator::CaseList view() const {
        CaseOperator::CaseList cases;
        cases.reserve(mCases.size());
        for (const auto& [condition, value] : mCases) {
            cases.emplace_back(condition.get(), value.get());
        }
        return cases;
    }

    ZarnExpressionTree* defaultTree() const { return mDefault.get(); }

    // The trees now belong to a node.
    void release() noexcept {
        for (auto& [condition, value] : mCases) {
            condition.release();
            value.release();
        }
        mDefault.release();
    }

private:
    std::vector<std::pair<std::unique_ptr<Condition>, std::unique_ptr<ZarnExpressionTree>>> mCases;
    std::unique_ptr<ZarnExpressionTree> mDefault;
};

// Splits c1, x1, ..., cn, xn, d into pairs and default; refuses lists that
// would give a node with a missing or mistyped tree.
CaseOperator::CaseList splitChildren(const std::list<ZarnExpressionTree*>& children) {
    requireChildren(children, anyOddCount, caseToken);
    CaseOperator::CaseList cases;
    cases.reserve(children.size() / 2);
    auto entry = children.begin();
    // Integer division leaves the default out: five children c1, x1, c2, x2, d give 5 / 2 = 2
    // pairs, and the caller reads d with back().
    for (std::size_t pair = 0; pair < children.size() / 2; ++pair) {
        auto* condition = dynamic_cast<Condition*>(*entry);
        if (condition == nullptr) {
            rejectChildType(children, caseToken, "a condition", ZarnBool::op, *entry);
        }
        ++entry;
        // The value's type is not checked here, because selectedValue converts it on evaluation.
        cases.emplace_back(condition, *entry);
        ++entry;
    }
    return cases;
}

// Conditions are evaluated in order up to the first true one. With false, true, c3 the second
// value is returned and c3 is never evaluated, so an error or a missing tree further on goes
// unnoticed. The result refers to a tree that the node still owns.
const ZarnExpressionTree& selectTree(const CaseOperator::CaseList& cases,
                                     const ZarnExpressionTree* defaultTree) {
    for (const auto& [condition, value] : cases) {
        if (condition == nullptr) {
            throwMissingOperand(caseToken);
        }
        if (condition->evaluateDirect()) {
            if (value == nullptr) {
                throwMissingOperand(caseToken);
            }
            return *value;
        }
    }
    if (defaultTree == nullptr) {
        throwMissingOperand(caseToken);
    }
    return *defaultTree;
}

// The selected tree's value, converted to `tag` when it has another type.
std::unique_ptr<ZarnValue> selectedValue(const CaseOperator::CaseList& cases,
                                         const ZarnExpressionTree* defaultTree,
                                         ZarnDataTypeTag tag) {
    std::unique_ptr<ZarnValue> value(selectTree(cases, defaultTree).evaluationResult());
    // More than a shortcut: converting a mode value to its own type clones it, and the clone of a
    // placeholder value owns its placeholder. That placeholder would die with the value, leaving
    // evaluateDirect to return a dangling pointer.
    if (value->type() != tag) {
        // The conversion reads the old value, which reset() deletes only after the new one exists.
        // If the conversion throws, the old value is still owned and gets freed.
        value.reset(value->convertToType(tag));
    }
    return value;
}

// Null entries are harmless to delete, but a tree listed in two places would be deleted twice.
void deleteTrees(const CaseOperator::CaseList& cases, const ZarnExpressionTree* defaultTree) {
    delete defaultTree;
    for (const auto& [condition, value] : cases) {
        delete condition;
        delete value;
    }
}

std::ostream& printCases(std::ostream& stream, const CaseOperator::CaseList& cases,
                         const ZarnExpressionTree* defaultTree) {
    stream << "case ";
    // Empty only before the first pair, so the semicolon stands between pairs and not after the
    // last one.
    const char* separator = "";
    for (const auto& [condition, value] : cases) {
        stream << separator;
        printChild(stream, condition);
        stream << " : ";
        printChild(stream, value);
        separator = "; ";
    }
    stream << " otherwise ";
    printChild(stream, defaultTree);
    return stream << " end";
}

}  // namespace

template <class T>
TypedCaseOperator<T>::TypedCaseOperator(CaseList cases, ZarnExpressionTree* defaultTree)
    : cases(std::move(cases)), defaultTree(defaultTree) {}

template <class T>
TypedCaseOperator<T>::~TypedCaseOperator() {
    deleteTrees(cases, defaultTree);
}

template <class T>
TypedCaseOperator<T>* TypedCaseOperator<T>::clone() const {
    CopiedCases copies(cases, defaultTree);
    auto* copy = new TypedCaseOperator(copies.view(), copies.defaultTree());
    // Comes after the node has been built: were the allocation to throw, the copies would still be
    // owned here and be freed.
    copies.release();
    return copy;
}

template <class T>
TypedCaseOperator<T>* TypedCaseOperator<T>::clone(
    const std::list<ZarnExpressionTree*>& children) const {
    CaseList given = splitChildren(children);
    return new TypedCaseOperator(std::move(given), children.back());
}

template <class T>
ZarnExpressionTree* TypedCaseOperator<T>::accept(ExpressionTreeVisitor* visitor) const {
    return visitor->visit(static_cast<const CaseOperator*>(this));
}

template <class T>
std::ostream& TypedCaseOperator<T>::printExpression(std::ostream& stream) const {
    return printCases(stream, cases, defaultTree);
}

template <class T>
typename TypedCaseOperator<T>::AssociatedDataType TypedCaseOperator<T>::evaluateDirect() const {
    // Goes through a value object, unlike the unary and binary nodes, because the type of the
    // selected tree is known only at run time.
    const std::unique_ptr<ZarnValue> value = selectedValue(cases, defaultTree, T::tag);
    // Every value of tag T is a TypedZarnValue<T>; a mode result never owns
    // its mode, so the pointer outlives the value.
    return static_cast<const TypedZarnValue<T>&>(*value).value();
}

#define TORVEL_INSTANTIATE_CASE_NODE(T) template class TypedCaseOperator<T>;
// The member definitions are visible only in this source file, so a value type left out of the
// list would have no compiled case node to link against.
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_CASE_NODE)
#undef TORVEL_INSTANTIATE_CASE_NODE

}  // namespace torvel
