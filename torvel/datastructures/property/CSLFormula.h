#pragma once

#include "torvel/datastructures/zarn/syntax/LogMessage.h"

#include <log4cplus/logger.h>

#include <ostream>

namespace torvel {

class PropertyVisitor;
class Simulator;

// The three-valued answer of a formula on the trace a simulator is running:
// satisfied on the trace so far, violated, or not yet decided.
enum class CSLResult { TRUE = 0, FALSE = 1, UNDECIDED = 2 };

// A formula of Continuous Stochastic Logic. Formulas own their operands,
// form trees and never change after construction; evaluation keeps no
// memory between calls, all history lies in the simulator's time and trace.
class CSLFormula {
public:
    virtual ~CSLFormula() = default;
    CSLFormula(const CSLFormula&) = delete;
    CSLFormula& operator=(const CSLFormula&) = delete;

    // The answer in the simulator's current state. The quick pass leaves
    // every probability operator UNDECIDED; the full pass has the simulator
    // estimate it. Where an answer depends on an UNDECIDED operand it is
    // UNDECIDED itself, so that the full pass can decide it.
    virtual CSLResult evaluate(Simulator* simulator, bool quick) const = 0;
    // True when the quick pass always answers as the full pass does, so that
    // an UNDECIDED quick answer needs no full pass: nothing below estimates.
    // A formula that cannot tell says false.
    virtual bool quickPassSuffices() const { return false; }
    // A deep copy, owned by the caller.
    virtual CSLFormula* clone() const = 0;
    virtual std::ostream& printFormula(std::ostream& stream) const = 0;
    // Calls the visitor's visit for this formula's class and returns what
    // it returns.
    virtual CSLFormula* accept(PropertyVisitor& visitor) const = 0;

    // "root.formula"
    static const log4cplus::Logger& sLogger();

protected:
    CSLFormula() = default;

    // The same logger, for the questions of every evaluation.
    static const StepLogger& stepLogger() {
        static const StepLogger logger("root.formula");
        return logger;
    }
};

// Formulas that hold or fail in a state.
class CSLStateFormula : public CSLFormula {
public:
    CSLStateFormula* clone() const override = 0;
};

// Formulas over the run from the current state on: the operand of a
// probability operator.
class CSLPathFormula : public CSLFormula {
public:
    CSLPathFormula* clone() const override = 0;
};

std::ostream& operator<<(std::ostream& stream, const CSLFormula& formula);
std::ostream& operator<<(std::ostream& stream, CSLResult result);

}  // namespace torvel
