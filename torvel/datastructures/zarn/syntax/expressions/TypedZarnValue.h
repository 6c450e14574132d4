#pragma once

#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnExpressionTree.h"
#include "torvel/datastructures/zarn/syntax/expressions/ZarnValue.h"

#include <list>
#include <ostream>
#include <type_traits>

namespace torvel {

// Selects the constructor that never takes over the mode it is given, for
// values that merely refer to a mode owned elsewhere (evaluation results).
struct ModeNotOwned {};
inline constexpr ModeNotOwned modeNotOwned{};

// Constant leaf holding one raw value of type T.
//
// Mode values and placeholders: a mode literal is read before any realised
// mode exists, so the reader hands a placeholder RealisedMode (id DUMMY_ID)
// to the value, which owns it from then on. Copies of such a value make a
// placeholder of their own; no two values ever own the same placeholder.
// Values over real modes (any other id) never own them.
template <class T>
class TypedZarnValue : public TypedZarnExpressionTree<T>, public ZarnValue {
public:
    using AssociatedDataType = typename T::AssociatedDataType;

    // Mode type: takes over `v` when it is a placeholder.
    explicit TypedZarnValue(const AssociatedDataType& v);
    // Holds `v` without ever owning the mode it may point to.
    TypedZarnValue(const AssociatedDataType& v, ModeNotOwned);
    TypedZarnValue(const TypedZarnValue& other);
    // Takes over other's placeholder, if any, and leaves other without one.
    TypedZarnValue(TypedZarnValue&& other) noexcept;
    // The value stores copy values on every step and every restore: the
    // common cases, where no placeholder is involved, are inline.
    TypedZarnValue& operator=(const TypedZarnValue& other) {
        if constexpr (std::is_same_v<T, ZarnModeVal>) {
            if (mOwnsMode || isPlaceholder(other.mValue)) {
                if (this != &other) {
                    copyModeFrom(other);
                }
                return *this;
            }
        }
        mValue = other.mValue;
        return *this;
    }
    // As assigning TypedZarnValue(v, modeNotOwned), without making it.
    void assignValue(const AssociatedDataType& v) {
        if constexpr (std::is_same_v<T, ZarnModeVal>) {
            if (mOwnsMode || isPlaceholder(v)) {
                assignMode(v);
                return;
            }
        }
        mValue = v;
    }
    ~TypedZarnValue() override;

    const AssociatedDataType& value() const { return mValue; }
    // Whether this value owns the mode it points to (mode type only).
    bool ownsMode() const { return mOwnsMode; }

    AssociatedDataType evaluateDirect() const override { return mValue; }
    TypedZarnValue* clone() const override;
    TypedZarnValue* clone(const std::list<ZarnExpressionTree*>& children) const override;
    ZarnExpressionTree* accept(ExpressionTreeVisitor* visitor) const override;
    std::ostream& printExpression(std::ostream& stream) const override;
    ZarnValue* convertToType(ZarnDataTypeTag target) const override;

private:
    static bool isPlaceholder(const RealisedMode* mode) { return mode != nullptr && mode->isPlaceholder(); }
    void copyModeFrom(const TypedZarnValue& other);
    void assignMode(const AssociatedDataType& v);

    AssociatedDataType mValue;
    bool mOwnsMode;
};

#define TORVEL_EXTERN_TYPED_VALUE(T) extern template class TypedZarnValue<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_EXTERN_TYPED_VALUE)
#undef TORVEL_EXTERN_TYPED_VALUE

}  // namespace torvel
