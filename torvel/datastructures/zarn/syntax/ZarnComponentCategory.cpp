/*
 * Translates component categories between the model file's names, the enum and the printed words.
 * Reading goes through a lookup table and printing through a separate switch, so a new category
 * needs an entry in both.
 */
#include "torvel/datastructures/zarn/syntax/ZarnComponentCategory.h"

#include <stdexcept>

namespace torvel {

// Filled at program start, so static initialisers in other source files must not look names up
// here.
const std::unordered_map<std::string, ZarnComponentCategory> ZarnComponentCategoryNames = {
    {"bus", CategoryBus},
    {"data", CategoryData},
    {"device", CategoryDevice},
    {"memory", CategoryMemory},
    {"process", CategoryProcess},
    {"processor", CategoryProcessor},
    {"system", CategorySystem},
    {"thread", CategoryThread},
    {"thread group", CategoryThreadGroup},
};

ZarnComponentCategory componentCategory(const std::string& name) {
    // Using find lets the error carry the unknown name. The printed spelling "threadGroup" is not
    // a key and throws; the key is "thread group".
    const auto found = ZarnComponentCategoryNames.find(name);
    if (found == ZarnComponentCategoryNames.end()) {
        throw std::out_of_range("Unknown component category " + name);
    }
    return found->second;
}

std::ostream& operator<<(std::ostream& stream, const ZarnComponentCategory& category) {
    switch (category) {
        case CategoryBus: return stream << "bus";
        case CategoryData: return stream << "data";
        case CategoryDevice: return stream << "device";
        case CategoryMemory: return stream << "memory";
        case CategoryProcess: return stream << "process";
        case CategoryProcessor: return stream << "processor";
        case CategorySystem: return stream << "system";
        case CategoryThread: return stream << "thread";
        case CategoryThreadGroup: return stream << "threadGroup";
    }
    return stream;
}

}  // namespace torvel
