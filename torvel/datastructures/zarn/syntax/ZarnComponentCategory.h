#pragma once

#include <ostream>
#include <string>
#include <unordered_map>

namespace torvel {

// Categories of component types. The underlying type is fixed so that any
// number is a valid value; the printer writes nothing for unknown ones.
enum ZarnComponentCategory : int {
    CategoryBus = 0,
    CategoryData = 1,
    CategoryDevice = 2,
    CategoryMemory = 3,
    CategoryProcess = 4,
    CategoryProcessor = 5,
    CategorySystem = 6,
    CategoryThread = 7,
    CategoryThreadGroup = 8,
};

// The category names of the model file ("bus" ... "thread group").
extern const std::unordered_map<std::string, ZarnComponentCategory> ZarnComponentCategoryNames;

// The category of a name of the model file; an unknown name throws
// std::out_of_range "Unknown component category " and the name.
ZarnComponentCategory componentCategory(const std::string& name);

// Writes the category word of the printed model ("threadGroup" for 8, one
// word); nothing for an unknown number.
std::ostream& operator<<(std::ostream& stream, const ZarnComponentCategory& category);

}  // namespace torvel
