/*
 * Makes the constant and variable leaves of expression trees from a type tag known only at run
 * time, and writes the log line for operator combinations the constructor templates refuse. Both
 * leaf makers check the tag first, then let dispatchOnTag pick the value type whose typed node is
 * allocated.
 */
#include "torvel/algorithms/zarnconstructor/ZarnExpressionConstructor.h"

#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnVariable.h"

#include <log4cplus/logger.h>
#include <log4cplus/loglevel.h>

#include <stdexcept>

namespace torvel {

namespace {

// The local static is set up on the first call, so logging does not depend on the order in which
// source files initialise their globals.
log4cplus::Logger& constructorLogger() {
    static log4cplus::Logger logger = log4cplus::Logger::getInstance("root.exprconstr");
    return logger;
}

// A leaf has no type to take for a tag above 7.
void requireValueType(ZarnDataTypeTag tag) {
    if (tag >= NumZarnDataTypes) {
        throw std::invalid_argument("Expression leaf of an unknown value type");
    }
}

}  // namespace

void ZarnExpressionConstructor::logUnsupportedTypes(std::string_view leftType,
                                                    std::string_view token,
                                                    std::string_view rightType) {
    logMessage(constructorLogger(), log4cplus::ERROR_LOG_LEVEL, __FILE__, __LINE__,
               [&](std::ostream& message) {
                   message << "Unsupported operator types: " << leftType << ' ' << token;
                   // An empty right type marks a unary operator, so no trailing space is written.
                   if (!rightType.empty()) {
                       message << ' ' << rightType;
                   }
               });
}

ZarnValue* ZarnExpressionConstructor::expressionTree(
    ZarnDataTypeTag tag, const boost::spirit::basic_hold_any<char>& value) {
    // Has to come before the dispatch, which would answer an unknown tag with null instead of an
    // exception.
    requireValueType(tag);
    // The lambda is compiled once per value type, so its return type is spelled out to make the
    // instances agree.
    return dispatchOnTag(tag, [&value](auto valueType) -> ZarnValue* {
        using T = typename decltype(valueType)::type;
        // Throws bad_any_cast unless the held type is exactly the raw type.
        const auto& raw = boost::spirit::any_cast<typename T::AssociatedDataType>(value);
        return new TypedZarnValue<T>(raw);
    });
}

ZarnVariable* ZarnExpressionConstructor::expressionVariable(ZarnDataTypeTag tag,
                                                            const std::string& name) {
    requireValueType(tag);
    return dispatchOnTag(tag, [&name](auto valueType) -> ZarnVariable* {
        using T = typename decltype(valueType)::type;
        return new TypedZarnVariable<T>(name);
    });
}

}  // namespace torvel
