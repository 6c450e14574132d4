#include "trelkin-1.5/src/BlockNumberGenerator.h"

#include "trelkin-1.5/src/NumberDiagrams.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace trelkin {

GenericBlockNumberGenerator::GenericBlockNumberGenerator(Cudd* manager, const std::vector<BDD>& varK)
    : manager(manager), varK(&varK) {}

GenericBlockNumberGenerator::~GenericBlockNumberGenerator() = default;

BDD GenericBlockNumberGenerator::getNextNumberBDD() { return makeNumberBDD(nextNumber()); }

BDD GenericBlockNumberGenerator::makeNumberBDD(unsigned nr) {
    if (nr < cubeCache.size()) return cubeCache[nr];
    BDD cube = internal::makeNumberBDD(manager, nr, *varK);
    if (nr == cubeCache.size() && nr < CACHE_SIZE) cubeCache.push_back(cube);
    return cube;
}

BlockNumberGenerator::BlockNumberGenerator(Cudd* manager, const std::vector<BDD>& varK)
    : GenericBlockNumberGenerator(manager, varK) {}

unsigned BlockNumberGenerator::nextNumber() {
    unsigned number;
    if (unusedList.empty()) {
        number = nextNew++;
    } else {
        number = unusedList.front();
        unusedList.pop_front();
    }
    usedList.push_back(number);
    return number;
}

void BlockNumberGenerator::freeNumber(unsigned number) {
    auto it = std::find(usedList.begin(), usedList.end(), number);
    if (it != usedList.end()) {
        usedList.erase(it);
    } else if ((it = std::find(inactiveList.begin(), inactiveList.end(), number)) != inactiveList.end()) {
        inactiveList.erase(it);
    } else {
        // The partition no longer matches the numbers: nothing sound can
        // follow, and the objects are left as they are.
        std::cerr << "[WARNING] Number " << number << " not used. It can't be freed." << std::endl;
        std::cout.flush();
        std::_Exit(255);
    }
    unusedList.push_back(number);
}

unsigned BlockNumberGenerator::freeInactive() {
    if (inactiveList.empty()) throw ListEmptyException();
    const unsigned number = inactiveList.front();
    inactiveList.pop_front();
    unusedList.push_back(number);
    return number;
}

bool BlockNumberGenerator::newNumberCreated() const { return inactiveList.size() < usedList.size(); }

void BlockNumberGenerator::reset() {
    unusedList.splice(unusedList.begin(), inactiveList);
    inactiveList = usedList;
    usedList.clear();
}

void BlockNumberGenerator::resetAll() {
    unusedList.splice(unusedList.begin(), inactiveList);
    unusedList.splice(unusedList.begin(), usedList);
}

void BlockNumberGenerator::reactivateInactive() { usedList.splice(usedList.begin(), inactiveList); }

void BlockNumberGenerator::status() {
    const auto line = [](const char* title, const std::list<unsigned>& numbers) {
        std::cout << title << std::flush;
        for (unsigned n : numbers) std::cout << n << " " << std::flush;
        std::cout << std::endl;
    };
    line("[STATUS] used: ", usedList);
    line("[STATUS] inactive: ", inactiveList);
    line("[STATUS] unused: ", unusedList);
}

unsigned BlockNumberGenerator::usedSize() { return unsigned(usedList.size()); }

unsigned BlockNumberGenerator::inactiveSize() const { return unsigned(inactiveList.size()); }

}  // namespace trelkin
