/*
 * Implements constant leaves, where most of the work concerns modes; other value types just copy
 * their raw value. For modes, mOwnsMode tells the destructor whether to delete what mValue points
 * to, so the two members have to change together. The inline assignments of the class come here,
 * to copyModeFrom and assignMode, when a placeholder is already owned or is about to arrive.
 * convertToType turns a run-time tag into a static target type and returns a newly allocated
 * value.
 */
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"

#include "torvel/datastructures/zarn/syntax/RealisedMode.h"
#include "torvel/datastructures/zarn/syntax/expressions/Converter.h"
#include "torvel/datastructures/zarn/syntax/expressions/ExpressionTreeVisitor.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace torvel {

namespace {

template <class T>
constexpr bool isMode = std::is_same_v<T, ZarnModeVal>;

// A placeholder of our own that stands for the same mode literal.
std::unique_ptr<RealisedMode> copyPlaceholder(const RealisedMode& mode) {
    // Keeping the id is what makes the copy count as a placeholder too.
    return std::make_unique<RealisedMode>(mode.id, mode.name, NORMAL);
}

}  // namespace

template <class T>
TypedZarnValue<T>::TypedZarnValue(const AssociatedDataType& v) : mValue(v), mOwnsMode(false) {
    if constexpr (isMode<T>) {
        mOwnsMode = isPlaceholder(v);
    }
}

template <class T>
TypedZarnValue<T>::TypedZarnValue(const AssociatedDataType& v, ModeNotOwned)
    : mValue(v), mOwnsMode(false) {}

template <class T>
TypedZarnValue<T>::TypedZarnValue(const TypedZarnValue& other)
    : ZarnExpressionTree(other),
      TypedZarnExpressionTree<T>(other),
      ZarnValue(other),
      mValue(other.mValue),
      mOwnsMode(false) {
    // mOwnsMode is still false at this point, so copyModeFrom does not delete mValue, which for
    // the moment is other's pointer. Copying a value that merely refers to a placeholder also
    // yields an owned one.
    if constexpr (isMode<T>) {
        copyModeFrom(other);
    }
}

template <class T>
TypedZarnValue<T>::TypedZarnValue(TypedZarnValue&& other) noexcept
    : ZarnExpressionTree(other),
      TypedZarnExpressionTree<T>(other),
      ZarnValue(other),
      mValue(std::move(other.mValue)),
      mOwnsMode(other.mOwnsMode) {
    if constexpr (isMode<T>) {
        // Without this, both destructors would delete the same placeholder. A mode that other does
        // not own stays readable through both values.
        if (other.mOwnsMode) {
            other.mValue = nullptr;
            other.mOwnsMode = false;
        }
    }
}

template <class T>
void TypedZarnValue<T>::copyModeFrom(const TypedZarnValue& other) {
    if constexpr (isMode<T>) {
        // Copy before letting go of our own placeholder: `other` may refer
        // to it (an evaluation result of this value, for instance).
        std::unique_ptr<RealisedMode> own;
        if (isPlaceholder(other.mValue)) {
            own = copyPlaceholder(*other.mValue);
        }
        if (mOwnsMode) {
            delete mValue;
        }
        // Has to precede release(), which empties own: in the reverse order the flag would be
        // false and the placeholder would leak.
        mOwnsMode = own != nullptr;
        mValue = own ? own.release() : other.mValue;
    } else {
        mValue = other.mValue;
    }
}

template <class T>
void TypedZarnValue<T>::assignMode(const AssociatedDataType& v) {
    if constexpr (isMode<T>) {
        // As copyModeFrom does for a value that does not own v.
        std::unique_ptr<RealisedMode> own;
        // v may be the very placeholder this value owns, so it is copied while it still exists and
        // the old one is deleted afterwards.
        if (isPlaceholder(v)) {
            own = copyPlaceholder(*v);
        }
        if (mOwnsMode) {
            delete mValue;
        }
        mOwnsMode = own != nullptr;
        mValue = own ? own.release() : v;
    } else {
        mValue = v;
    }
}

template <class T>
TypedZarnValue<T>::~TypedZarnValue() {
    if constexpr (isMode<T>) {
        if (mOwnsMode) {
            delete mValue;
        }
    }
}

template <class T>
TypedZarnValue<T>* TypedZarnValue<T>::clone() const {
    return new TypedZarnValue(*this);
}

template <class T>
TypedZarnValue<T>* TypedZarnValue<T>::clone(const std::list<ZarnExpressionTree*>&) const {
    // A constant has no children; trees in the list are neither used nor deleted.
    return clone();
}

template <class T>
ZarnExpressionTree* TypedZarnValue<T>::accept(ExpressionTreeVisitor* visitor) const {
    return visitor->visit(static_cast<const ZarnValue*>(this));
}

template <class T>
std::ostream& TypedZarnValue<T>::printExpression(std::ostream& stream) const {
    if constexpr (isMode<T>) {
        if (mValue == nullptr) {
            return stream << "(null)";
        }
        return stream << mValue->name;
    } else {
        return stream << mValue;
    }
}

template <class T>
ZarnValue* TypedZarnValue<T>::convertToType(ZarnDataTypeTag target) const {
    return dispatchOnTag(target, [this](auto targetType) -> ZarnValue* {
        using To = typename decltype(targetType)::type;
        // The same type still gives a separate object, made by the copy constructor, so a mode
        // placeholder is duplicated and not shared.
        if constexpr (std::is_same_v<To, T>) {
            return clone();
        } else {
            // Converted before anything is allocated, so a refused pair
            // leaves nothing behind.
            return new TypedZarnValue<To>(Converter<T, To>::convert(mValue));
        }
    });
}

#define TORVEL_INSTANTIATE_TYPED_VALUE(T) template class TypedZarnValue<T>;
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_INSTANTIATE_TYPED_VALUE)
#undef TORVEL_INSTANTIATE_TYPED_VALUE

}  // namespace torvel
