/*
 * Checks what expression leaves offer through their untyped root: type tag, printing, visiting,
 * cloning and evaluation. The typed tests repeat for each value type in the shared list and look
 * at both a constant and a variable. The plain tests cover what depends on stored state: a clone
 * that survives its original, and a realised variable that reads an outside slot anew on each
 * evaluation.
 */
#include "torvel/datastructures/zarn/realisation/RealisedVariable.h"
#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"

#include "RecordingVisitor.h"
#include "TestSlot.h"
#include "ValueTypeList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace torvel;

namespace {

using testparts::RecordingVisitor;
using testparts::TestSlot;

// Holds no state; it only carries the value type, which the tests receive as TypeParam.
template <class T>
class TypedLayerTest : public ::testing::Test {};

TYPED_TEST_SUITE(TypedLayerTest, testparts::AllValueTypes);

// Both leaf kinds of every value type, seen through the untyped root.
template <class T>
std::vector<std::unique_ptr<ZarnExpressionTree>> leavesOf() {
    std::vector<std::unique_ptr<ZarnExpressionTree>> leaves;
    // The order matters: the printing test relies on the constant being at index 0 and the
    // variable at index 1.
    leaves.emplace_back(new TypedZarnValue<T>(typename T::AssociatedDataType(T::DefaultValue)));
    leaves.emplace_back(new TypedZarnVariable<T>("sub.x"));
    return leaves;
}

template <class Other>
struct TypedLayer {
    template <class Tree>
    static bool reachable(Tree* tree) {
        // The cast looks at the dynamic type of the node, so a null result means that the node has
        // no typed layer for Other.
        return dynamic_cast<TypedZarnExpressionTree<Other>*>(tree) != nullptr;
    }
};

TYPED_TEST(TypedLayerTest, TypeIsTheTagOfTheLayerWhateverTheNodeKind) {
    using T = TypeParam;
    for (const auto& leaf : leavesOf<T>()) {
        EXPECT_EQ(leaf->type(), T::tag);
        EXPECT_NE(dynamic_cast<TypedZarnExpressionTree<T>*>(leaf.get()), nullptr);

        // Exactly one typed layer is reachable.
        int layers = 0;
        // Tries each tag in turn and adds 1 for each layer found. The cast above already proved
        // that the layer of T is there, so a sum of 1 rules out any other.
        for (unsigned int tag = 0; tag < NumZarnDataTypes; ++tag) {
            layers += dispatchOnTag(static_cast<ZarnDataTypeTag>(tag), [&](auto other) {
                return TypedLayer<typename decltype(other)::type>::reachable(leaf.get());
            });
        }
        EXPECT_EQ(layers, 1);
    }
}

// Printed through the root of all syntax elements, as the model printer
// reaches them: a variable as written, a fresh slot's value as the language
// writes it.
TYPED_TEST(TypedLayerTest, PrintsThroughTheSyntaxRootInTheLanguagesForm) {
    using T = TypeParam;
    // Looked up with at(), which throws for a tag without an entry, so a value type added to the
    // list fails until its text is given here.
    static const std::map<ZarnDataTypeTag, std::string> kDefaultText = {
        {ZarnBoolTag, "0"},  {ZarnRealTag, "0"}, {ZarnIntTag, "0"},      {ZarnContinuousTag, "0"},
        {ZarnClockTag, "0"}, {ZarnEnumTag, ""},  {ZarnIntervalTag, "0"}, {ZarnModeValTag, "(null)"}};
    const auto leaves = leavesOf<T>();
    std::ostringstream value;
    std::ostringstream variable;
    static_cast<const Zarn&>(*leaves[0]).printZarn(value);
    static_cast<const Zarn&>(*leaves[1]).printZarn(variable);
    EXPECT_EQ(value.str(), kDefaultText.at(T::tag));
    EXPECT_EQ(variable.str(), "sub.x");
}

TYPED_TEST(TypedLayerTest, AcceptCallsTheVisitOfItsKindAndPassesTheResultOn) {
    using T = TypeParam;
    const TypedZarnValue<T> constant(typename T::AssociatedDataType(T::DefaultValue));
    const TypedZarnVariable<T> variable("x");
    // Serves only as a recognisable address: accept must return the very pointer the visitor
    // answered with, not a copy. It lives on the stack and stays owned by the test.
    TypedZarnValue<ZarnInt> answer(1);

    RecordingVisitor answering(&answer);
    EXPECT_EQ(constant.accept(&answering), &answer);
    EXPECT_EQ(variable.accept(&answering), &answer);
    EXPECT_EQ(answering.calls, (std::vector<std::string>{"value", "variable"}));
    // The visitor must have been handed the node itself; the casts name the base part whose
    // address is compared.
    EXPECT_EQ(answering.nodes[0], static_cast<const ZarnValue*>(&constant));
    EXPECT_EQ(answering.nodes[1], static_cast<const ZarnVariable*>(&variable));

    // A visitor may answer with null, and accept must pass that on as well.
    RecordingVisitor silent(nullptr);
    EXPECT_EQ(constant.accept(&silent), nullptr);
    EXPECT_EQ(variable.accept(&silent), nullptr);
}

TEST(ExpressionTreeTest, CloneThroughTheRootIsAnIndependentDeepCopy) {
    std::unique_ptr<ZarnExpressionTree> original(new TypedZarnValue<ZarnEnum>(std::string("red")));
    const std::unique_ptr<ZarnExpressionTree> copy(original->clone());
    // The original is destroyed before the copy is used, so a copy that shared its data would not
    // survive the checks below.
    original.reset();
    EXPECT_EQ(copy->type(), ZarnEnumTag);
    std::ostringstream text;
    copy->printZarn(text);
    EXPECT_EQ(text.str(), "red");
    // evaluationResult hands over a new object that the caller must delete, hence the unique_ptr.
    const std::unique_ptr<ZarnValue> value(copy->evaluationResult());
    // Casting to a reference throws on a wrong type, where a pointer cast would yield null to be
    // dereferenced.
    EXPECT_EQ(dynamic_cast<TypedZarnValue<ZarnEnum>&>(*value).value(), "red");
}

TEST(ExpressionTreeTest, RealisedVariableKindSharesTheOneRootAndEvaluatesTheCurrentValue) {
    // The realised-variable kind meets its typed layer in a single
    // ZarnExpressionTree part.
    double slot = 1.5;
    const std::unique_ptr<ZarnExpressionTree> tree(new TestSlot<ZarnClock>("t", &slot));
    EXPECT_EQ(tree->type(), ZarnClockTag);

    const std::unique_ptr<ZarnValue> before(tree->evaluationResult());
    // Changed between two evaluations: the first result must keep 1.5, as a value taken at that
    // moment, while the second sees 2.0.
    slot = 2.0;
    const std::unique_ptr<ZarnValue> after(tree->evaluationResult());
    EXPECT_EQ(dynamic_cast<TypedZarnValue<ZarnClock>&>(*before).value(), 1.5);
    EXPECT_EQ(dynamic_cast<TypedZarnValue<ZarnClock>&>(*after).value(), 2.0);

    RecordingVisitor visitor(nullptr);
    tree->accept(&visitor);
    // Visited as its own kind and not as a syntax variable, and exactly once.
    EXPECT_EQ(visitor.calls, std::vector<std::string>{"realised"});
    EXPECT_EQ(visitor.nodes[0], dynamic_cast<const RealisedVariable*>(tree.get()));
    std::ostringstream text;
    tree->printZarn(text);
    EXPECT_EQ(text.str(), "t");
}

}  // namespace
