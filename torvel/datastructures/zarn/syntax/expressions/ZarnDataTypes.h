#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace torvel {

class RealisedMode;

// The value types of the language as numbers. The underlying type is fixed,
// so numbers above 7 are representable; users treat them as "no type".
enum ZarnDataTypeTag : unsigned int {
    ZarnBoolTag = 0,
    ZarnRealTag = 1,
    ZarnIntTag = 2,
    ZarnContinuousTag = 3,
    ZarnClockTag = 4,
    ZarnEnumTag = 5,
    ZarnIntervalTag = 6,
    ZarnModeValTag = 7,
};

inline constexpr unsigned int NumZarnDataTypes = 8;

// Value-type classes: never instantiated, they carry the facts of a type as
// compile-time members: raw representation, tag, keyword (`op`) and the value
// a fresh slot starts with. All members are constant-initialised, so they can
// be used from any static initialiser.

struct ZarnBool {
    using AssociatedDataType = bool;
    static constexpr ZarnDataTypeTag tag = ZarnBoolTag;
    static constexpr std::string_view op = "bool";
    static constexpr AssociatedDataType DefaultValue = false;
};

struct ZarnReal {
    using AssociatedDataType = double;
    static constexpr ZarnDataTypeTag tag = ZarnRealTag;
    static constexpr std::string_view op = "real";
    static constexpr AssociatedDataType DefaultValue = 0.0;
};

// Whole numbers are long: 64 bits on x86-64, 32 bits on i386, and their
// range and wrap-around follow.
struct ZarnInt {
    using AssociatedDataType = long;
    static constexpr ZarnDataTypeTag tag = ZarnIntTag;
    static constexpr std::string_view op = "int";
    static constexpr AssociatedDataType DefaultValue = 0;
};

struct ZarnContinuous {
    using AssociatedDataType = double;
    static constexpr ZarnDataTypeTag tag = ZarnContinuousTag;
    static constexpr std::string_view op = "continuous";
    static constexpr AssociatedDataType DefaultValue = 0.0;
};

struct ZarnClock {
    using AssociatedDataType = double;
    static constexpr ZarnDataTypeTag tag = ZarnClockTag;
    static constexpr std::string_view op = "clock";
    static constexpr AssociatedDataType DefaultValue = 0.0;
};

struct ZarnEnum {
    using AssociatedDataType = std::string;
    static constexpr ZarnDataTypeTag tag = ZarnEnumTag;
    static constexpr std::string_view op = "enum";
    // A std::string member would need dynamic initialisation; the empty
    // literal converts to AssociatedDataType wherever one is expected.
    static constexpr const char* DefaultValue = "";
};

struct ZarnInterval {
    using AssociatedDataType = long;
    static constexpr ZarnDataTypeTag tag = ZarnIntervalTag;
    static constexpr std::string_view op = "interval";
    static constexpr AssociatedDataType DefaultValue = 0;
};

struct ZarnModeVal {
    using AssociatedDataType = const RealisedMode*;
    static constexpr ZarnDataTypeTag tag = ZarnModeValTag;
    static constexpr std::string_view op = "mode";
    static constexpr AssociatedDataType DefaultValue = nullptr;
};

// Applies X to each value-type class in tag order; used to write the explicit
// instantiations and their extern declarations.
#define TORVEL_FOR_EACH_ZARN_TYPE(X) \
    X(ZarnBool)                      \
    X(ZarnReal)                      \
    X(ZarnInt)                       \
    X(ZarnContinuous)                \
    X(ZarnClock)                     \
    X(ZarnEnum)                      \
    X(ZarnInterval)                  \
    X(ZarnModeVal)

// Raw-value kinds, which decide the conversions between types.
template <class T>
inline constexpr bool isDoubleValued = std::is_same_v<typename T::AssociatedDataType, double>;
template <class T>
inline constexpr bool isIntegerValued = std::is_same_v<typename T::AssociatedDataType, long>;
// The numeric types: real, int, continuous, clock and interval.
template <class T>
inline constexpr bool isNumericType = isDoubleValued<T> || isIntegerValued<T>;

// Whether a value of type From may be converted to type To: types with the
// same kind of raw value convert among each other, whole numbers also to reals.
template <class From, class To>
inline constexpr bool isZarnConvertible =
    std::is_same_v<typename From::AssociatedDataType, typename To::AssociatedDataType> ||
    (isIntegerValued<From> && isDoubleValued<To>);

// Maps a tag known at compile time to its value-type class.
template <ZarnDataTypeTag tag>
struct TagToType;
#define TORVEL_TAG_TO_TYPE(T) \
    template <>               \
    struct TagToType<T::tag> { using type = T; };
TORVEL_FOR_EACH_ZARN_TYPE(TORVEL_TAG_TO_TYPE)
#undef TORVEL_TAG_TO_TYPE

template <ZarnDataTypeTag tag>
using TagType = typename TagToType<tag>::type;

// Carries a value-type class into a generic lambda: `typename decltype(t)::type`.
template <class T>
struct ZarnType {
    using type = T;
};

// Calls f(ZarnType<T>{}) for the value-type class T of a run-time tag and
// returns its result; a tag above 7 gives a value-initialised result (null
// for pointers) without calling f.
template <class F>
auto dispatchOnTag(ZarnDataTypeTag tag, F&& f) -> decltype(f(ZarnType<ZarnBool>{})) {
    using Result = decltype(f(ZarnType<ZarnBool>{}));
    switch (tag) {
        case ZarnBoolTag: return f(ZarnType<ZarnBool>{});
        case ZarnRealTag: return f(ZarnType<ZarnReal>{});
        case ZarnIntTag: return f(ZarnType<ZarnInt>{});
        case ZarnContinuousTag: return f(ZarnType<ZarnContinuous>{});
        case ZarnClockTag: return f(ZarnType<ZarnClock>{});
        case ZarnEnumTag: return f(ZarnType<ZarnEnum>{});
        case ZarnIntervalTag: return f(ZarnType<ZarnInterval>{});
        case ZarnModeValTag: return f(ZarnType<ZarnModeVal>{});
    }
    return Result();
}

// Writes "ZarnBool" ... "ZarnInterval", "ZarnMode" for the tags 0 to 7 and
// nothing for any other number.
std::ostream& operator<<(std::ostream& stream, ZarnDataTypeTag tag);
// The same text as a string; empty above 7.
std::string toString(ZarnDataTypeTag tag);
// True for the types held as double: real, continuous and clock.
bool hasDoubleAsAssociatedDataType(ZarnDataTypeTag tag);

}  // namespace torvel
