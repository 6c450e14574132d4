/*
 * Works out at which moments from now a guard or invariant holds while its variables move at
 * constant rates. ZarnLinearExpression::holdsWhile unites the intervals of its clauses, and a
 * Clause intersects the intervals of its LinExp constraints, whose trees are read as doubles
 * through RealReader. A clause caches its result and returns it without rereading those trees, so
 * invalidateCache has to come before the next request when a value, rate, factor or constant has
 * changed; offsetCache serves when only time has passed. A guard without linear constraints skips
 * the clauses and asks its boolean tree.
 */
#include "torvel/datastructures/zarn/syntax/expressions/ZarnLinearExpression.h"

#include "torvel/datastructures/zarn/syntax/DeleteEach.h"
#include "torvel/datastructures/zarn/syntax/LogMessage.h"
#include "torvel/datastructures/zarn/syntax/expressions/Converter.h"
#include "torvel/datastructures/zarn/syntax/expressions/TypedZarnValue.h"
#include "torvel/datastructures/zarn/syntax/infix_ostream_iterator.h"

#include <log4cplus/logger.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace torvel {

namespace {

using parser::OperatorType;

// Distance kept from the crossing moment when a strict comparison is turned
// into a closed range.
constexpr double kStrictMargin = 1e-6;

const StepLogger& linearLogger() {
    static const StepLogger logger("root.expr.linear");
    return logger;
}

// Writes a TRACE message; `write` fills the message and runs only when the
// level is enabled.
template <class Write>
void trace(int line, const Write& write) {
    logMessage(linearLogger(), log4cplus::TRACE_LOG_LEVEL, __FILE__, line, write);
}

// Relies on the six comparison codes being contiguous, with LessThan lowest and NotEqual highest.
bool isComparison(OperatorType type) {
    return type >= parser::LessThan && type <= parser::NotEqual;
}

const char* operatorText(OperatorType type) {
    switch (type) {
        case parser::LessThan: return " < ";
        case parser::LessOrEqual: return " <= ";
        case parser::GreaterThan: return " > ";
        case parser::GreaterOrEqual: return " >= ";
        case parser::Equal: return " = ";
        case parser::NotEqual: return " != ";
        default: return " ?= ";
    }
}

// Whether `0 op c` holds: the constraint's left-hand side does not move, so
// it holds now and forever or never. Exact comparisons.
bool holdsAtRest(OperatorType type, double c) {
    switch (type) {
        case parser::LessThan: return c > 0;
        case parser::LessOrEqual: return c >= 0;
        case parser::GreaterThan: return c < 0;
        case parser::GreaterOrEqual: return c <= 0;
        case parser::Equal: return c == 0;
        case parser::NotEqual: return c != 0;
        default: return false;
    }
}

// The operator that fits after both sides are multiplied by -1; equality and inequality stay as
// they are.
OperatorType mirrored(OperatorType type) {
    switch (type) {
        case parser::LessThan: return parser::GreaterThan;
        case parser::LessOrEqual: return parser::GreaterOrEqual;
        case parser::GreaterThan: return parser::LessThan;
        case parser::GreaterOrEqual: return parser::LessOrEqual;
        default: return type;
    }
}

// The moments t >= 0 (and some before) at which `s * t op c` holds, for a
// rate s other than 0; nothing for an operator that is not a comparison.
std::optional<TimeInterval> movingConstraintInterval(OperatorType type, double c, double s) {
    // Makes the rate positive so that the cases below need one direction only: -2 * t <= -6
    // becomes 2 * t >= 6, which holds from t = 3 on.
    if (s < 0) {
        c = -c;
        s = -s;
        type = mirrored(type);
    }
    // A negative crossing lies in the past. An upper bound there falls below the lower bound 0, so
    // the range is empty; a lower bound there covers the whole future.
    const double crossing = c / s;
    switch (type) {
        case parser::LessThan:
            return TimeInterval(0.0, crossing - kStrictMargin);
        case parser::LessOrEqual:
            return TimeInterval(0.0, crossing);
        case parser::GreaterThan:
            return TimeInterval(crossing + kStrictMargin, TimeInterval::INF_TIME);
        case parser::GreaterOrEqual:
            return TimeInterval(crossing, TimeInterval::INF_TIME);
        case parser::Equal:
            return TimeInterval(crossing, crossing);
        case parser::NotEqual:
            // The first range may be empty; intersecting skips it.
            return TimeInterval::fromRanges(
                {TimeRange(0.0, crossing - kStrictMargin),
                 TimeRange(crossing + kStrictMargin, TimeInterval::INF_TIME)});
        default:
            return std::nullopt;
    }
}

// Empty because its lower bound lies above its upper bound.
TimeInterval emptyInterval() { return TimeInterval(1.0, 0.0); }
TimeInterval infiniteInterval() { return TimeInterval(0.0, TimeInterval::INF_TIME); }

}  // namespace

// The raw value converted as a value object would convert it, without
// making one: windows are computed at many steps.
double getDoubleValue(const ZarnExpressionTree* tree) {
    return dispatchOnTag(tree->type(), [tree](auto typeOf) -> double {
        using T = typename decltype(typeOf)::type;
        // Nodes derive from ZarnExpressionTree virtually, so only a dynamic_cast can go down to
        // the typed form. A node whose class does not match its tag throws std::bad_cast here. The
        // tree must not be null.
        const auto& typed = dynamic_cast<const TypedZarnExpressionTree<T>&>(*tree);
        return Converter<T, ZarnReal>::convert(typed.evaluateDirect());
    });
}

namespace {

double readAny(const ZarnExpressionTree* tree, const void*) {
    return getDoubleValue(tree);
}

// The cast back from void is valid only for the very T whose pointer was stored, so the RealReader
// constructor sets `typed` and `read` together.
template <class T>
double readTyped(const ZarnExpressionTree*, const void* typed) {
    return Converter<T, ZarnReal>::convert(static_cast<const TypedZarnExpressionTree<T>*>(typed)->evaluateDirect());
}

}  // namespace

// A tree without typed form (or no tree) is read the long way at every
// read, so that it fails there as it always did.
RealReader::RealReader(const ZarnExpressionTree* tree) : tree(tree), typed(nullptr), read(&readAny) {
    if (tree == nullptr) {
        return;
    }
    dispatchOnTag(tree->type(), [this, tree](auto typeOf) {
        using T = typename decltype(typeOf)::type;
        // If the cast fails, `read` stays on readAny, which repeats the lookup through
        // getDoubleValue and throws there.
        if (const auto* form = dynamic_cast<const TypedZarnExpressionTree<T>*>(tree)) {
            typed = form;
            read = &readTyped<T>;
        }
    });
}

std::ostream& Term::print(std::ostream& stream) const {
    value->printZarn(stream);
    stream << " * ";
    return factor->printZarn(stream);
}

LinExp::LinExp(ZarnExpressionTree* constant, parser::OperatorType operatorType)
    : constant(constant), readConstant(constant), operatorType(operatorType) {
    if (!isComparison(operatorType)) {
        // The destructor does not run for an object whose constructor throws, so the constant has
        // to be freed here.
        delete constant;
        throw std::invalid_argument(
            "Linear constraints need a comparison operator (codes 0 to 5), got code " +
            std::to_string(static_cast<int>(operatorType)));
    }
}

LinExp::~LinExp() {
    for (const Term& term : terms) {
        delete term.value;
        delete term.rate;
        delete term.factor;
    }
    delete constant;
}

void LinExp::addTerm(ZarnExpressionTree* value, ZarnExpressionTree* rate, ZarnExpressionTree* factor) {
    // Growing the vector can throw. Until the term is stored the trees are held here and freed on
    // failure; afterwards they are released, because ~LinExp deletes them.
    std::unique_ptr<ZarnExpressionTree> ownedValue(value);
    std::unique_ptr<ZarnExpressionTree> ownedRate(rate);
    std::unique_ptr<ZarnExpressionTree> ownedFactor(factor);
    terms.emplace_back(value, rate, factor);
    ownedValue.release();
    ownedRate.release();
    ownedFactor.release();
}

std::ostream& LinExp::print(std::ostream& stream) const {
    bool first = true;
    for (const Term& term : terms) {
        if (!first) {
            stream << " + ";
        }
        first = false;
        term.print(stream);
    }
    stream << operatorText(operatorType);
    return constant->printZarn(stream);
}

// The empty interval is a mere placeholder: the cache is not read before cacheValid is set.
Clause::Clause(TypedZarnExpressionTree<ZarnBool>* condition)
    : condition(condition), cache(emptyInterval()), cacheValid(false) {}

Clause::~Clause() {
    deleteEach(expressions);
    delete condition;
}

void Clause::addExpr(LinExp* expression) {
    std::unique_ptr<LinExp> owned(expression);
    expressions.push_back(expression);
    owned.release();
}

TimeInterval Clause::holdsWhile() const {
    // Evaluated before the cache is looked at, since the cached interval covers the linear
    // constraints alone and says nothing about the condition.
    const bool conditionHolds = condition == nullptr || condition->evaluateDirect();
    // Asked once: the level is the same for every line of the call.
    const bool traced = linearLogger().isEnabledFor(log4cplus::TRACE_LOG_LEVEL);
    if (traced) {
        trace(__LINE__, [this](std::ostream& message) {
            message << "Clause: ";
            print(message);
        });
    }
    // Returns without touching the cache, so a valid interval can be used again as soon as the
    // condition holds.
    if (!conditionHolds) {
        if (traced) {
            trace(__LINE__, [](std::ostream& message) { message << "Condition negative"; });
        }
        return emptyInterval();
    }
    if (cacheValid) {
        if (traced) {
            trace(__LINE__, [this](std::ostream& message) { message << "Cached clause interval: " << cache; });
        }
        return cache;
    }

    // Computed aside, so a failing evaluation leaves the cache as it was.
    TimeInterval accumulated = infiniteInterval();
    // Starting from the whole future, each constraint can only narrow the result; a clause without
    // constraints keeps all of it.
    for (const LinExp* constraint : expressions) {
        double c = constraint->readConstant();
        if (traced) {
            trace(__LINE__, [constraint](std::ostream& message) {
                message << " Linexp: ";
                constraint->print(message);
            });
        }
        // At time t from now the constraint reads  s * t  op  c.
        double s = 0.0;
        // A term contributes f * (v + r * t), so f * r adds to the slope and f * v moves to the
        // right-hand side. For 2 * x <= 10 with x = 2 and rate 3, s becomes 6 and c becomes 10 - 4
        // = 6, which gives the interval from 0 to 1.
        for (const Term& term : constraint->terms) {
            const double f = term.readFactor();
            const double v = term.readValue();
            const double r = term.readRate();
            s = r * f + s;
            c = c - f * v;
        }
        // Handled apart because the crossing moment is found by dividing by s. Terms that cancel
        // exactly, such as slopes 3 and -3, end here too.
        if (s == 0.0) {
            if (!holdsAtRest(constraint->operatorType, c)) {
                // One constraint that never holds decides the conjunction, so the remaining ones
                // are not read. The empty result is cached like any other.
                accumulated = emptyInterval();
                break;
            }
            continue;
        }
        // Without an interval, as for an operator that is not a comparison, the constraint leaves
        // the result unchanged.
        if (const auto moving = movingConstraintInterval(constraint->operatorType, c, s)) {
            accumulated = accumulated.intersect(*moving);
        }
    }
    // The flag is set last, so it never marks an interval that was not fully computed and stored.
    cache = accumulated;
    cacheValid = true;
    return accumulated;
}

std::ostream& Clause::print(std::ostream& stream) const {
    // The elements are pointers and LinExp has no printZarn, so the iterator calls its print.
    std::copy(expressions.begin(), expressions.end(), infix_ostream_iterator<LinExp>(stream, " and "));
    if (condition != nullptr) {
        stream << " and ";
        condition->printZarn(stream);
    }
    return stream;
}

namespace {

// Also true for an empty list of clauses, so such a guard is answered by its boolean tree.
bool hasNoConstraint(const std::vector<Clause*>& clauses) {
    return std::all_of(clauses.begin(), clauses.end(),
                       [](const Clause* clause) { return clause->expressions.empty(); });
}

}  // namespace

// The handler runs when copying the list fails; the tree and the clauses
// were handed over and must not leak.
ZarnLinearExpression::ZarnLinearExpression(TypedZarnExpressionTree<ZarnBool>* expression,
                                           const std::vector<Clause*>& clauses) try
    : expression(expression), clauses(clauses), simple(hasNoConstraint(clauses)) {
} catch (...) {
    // These names are the constructor's parameters, as the members are already gone. The exception
    // is rethrown by itself at the end of the handler.
    delete expression;
    deleteEach(clauses);
}

ZarnLinearExpression::~ZarnLinearExpression() {
    delete expression;
    deleteEach(clauses);
}

bool ZarnLinearExpression::holds() const {
    return expression->evaluateDirect();
}

TimeInterval ZarnLinearExpression::holdsWhile() const {
    // With no linear constraint the passing of time changes nothing here, so the present answer
    // stands for the whole future or for none of it.
    if (simple) {
        const bool holdsNow = expression->evaluateDirect();
        trace(__LINE__, [holdsNow](std::ostream& message) {
            message << "Simple invariant holds: " << holdsNow;
        });
        return holdsNow ? infiniteInterval() : emptyInterval();
    }
    // The empty interval is the neutral start of a union, so the result stays empty if no clause
    // ever holds. The boolean tree is not consulted on this path.
    TimeInterval result = emptyInterval();
    for (const Clause* clause : clauses) {
        result = result.unify(clause->holdsWhile());
    }
    return result;
}

// Only the flag is cleared; the old interval stays in place unread until holdsWhile overwrites it.
void ZarnLinearExpression::invalidateCache() const {
    for (const Clause* clause : clauses) {
        clause->cacheValid = false;
    }
}

void ZarnLinearExpression::offsetCache(double elapsed) const {
    for (const Clause* clause : clauses) {
        // An invalid cache is skipped because it is computed afresh from the current values
        // anyway.
        if (clause->cacheValid) {
            clause->cache = clause->cache.shifted(elapsed);
        }
    }
}

std::ostream& ZarnLinearExpression::printZarn(std::ostream& stream) const {
    return expression->printZarn(stream);
}

}  // namespace torvel
