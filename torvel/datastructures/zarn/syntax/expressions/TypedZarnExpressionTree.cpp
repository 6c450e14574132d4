#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"

#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

namespace torvel {

template <class T>
ZarnValue* TypedZarnExpressionTree<T>::evaluationResult() const {
    return evaluationResultTyped();
}

template <class T>
TypedZarnValue<T>* TypedZarnExpressionTree<T>::evaluationResultTyped() const {
    // A mode in the result stays with the tree (it may be the tree's own
    // placeholder), so the result must not take it over.
    return new TypedZarnValue<T>(evaluateDirect(), modeNotOwned);
}

#define TORVEL_INSTANTIATE_TYPED_TREE(T) template class TypedZarnExpressionTree<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_TYPED_TREE)
#undef TORVEL_INSTANTIATE_TYPED_TREE

}  // namespace torvel
