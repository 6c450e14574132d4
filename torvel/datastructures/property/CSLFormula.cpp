/*
 * Gives formulas and their answers a text form for streams, and hands out the logger that formulas
 * share.
 */
#include "torvel/datastructures/property/CSLFormula.h"

namespace torvel {

const log4cplus::Logger& CSLFormula::sLogger() {
    return stepLogger().logger();
}

std::ostream& operator<<(std::ostream& stream, const CSLFormula& formula) {
    return formula.printFormula(stream);
}

std::ostream& operator<<(std::ostream& stream, CSLResult result) {
    switch (result) {
        case CSLResult::TRUE:
            return stream << "TRUE";
        case CSLResult::FALSE:
            return stream << "FALSE";
        case CSLResult::UNDECIDED:
            return stream << "UNDECIDED";
    }
    // Reached only by a value outside the enumeration, such as one cast from 7, which prints as
    // CSLResult(7).
    return stream << "CSLResult(" << static_cast<int>(result) << ')';
}

}  // namespace torvel
