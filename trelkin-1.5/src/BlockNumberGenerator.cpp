/*
 * Hands out block numbers and takes them back through three lists: used, inactive and unused. A
 * number handed out stands in one of them, and positions records which one and where, so code that
 * moves numbers has to keep both in agreement. A refinement pass calls reset(), frees and draws
 * numbers, then calls reactivateInactive().
 */
#include "trelkin-1.5/src/BlockNumberGenerator.h"

#include "trelkin-1.5/src/NumberDiagrams.h"

#include <cstdlib>
#include <iostream>
#include <iterator>

namespace trelkin {

GenericBlockNumberGenerator::GenericBlockNumberGenerator(Cudd* manager, const std::vector<BDD>& varK)
    : manager(manager), varK(&varK) {}

GenericBlockNumberGenerator::~GenericBlockNumberGenerator() = default;

BDD GenericBlockNumberGenerator::getNextNumberBDD() { return makeNumberBDD(nextNumber()); }

BDD GenericBlockNumberGenerator::makeNumberBDD(unsigned nr) {
    if (nr < cubeCache.size()) return cubeCache[nr];
    BDD cube = internal::makeNumberBDD(manager, nr, *varK);
    // Entries are added only at the end, up to number 499. With 3 cubes cached, a request for 5
    // builds the cube without storing it, while a request for 3 stores it.
    if (nr == cubeCache.size() && nr < CACHE_SIZE) cubeCache.push_back(cube);
    return cube;
}

BlockNumberGenerator::BlockNumberGenerator(Cudd* manager, const std::vector<BDD>& varK)
    : GenericBlockNumberGenerator(manager, varK) {}

void BlockNumberGenerator::append(std::list<unsigned>& list, Membership membership, unsigned number) {
    list.push_back(number);
    if (number >= positions.size()) positions.resize(std::size_t(number) + 1);
    positions[number] = Position{membership, std::prev(list.end())};
}

void BlockNumberGenerator::mark(const std::list<unsigned>& list, Membership membership) {
    for (const unsigned number : list) positions[number].list = membership;
}

// After 0 to 4 are handed out and 2 is freed, the next calls return 2 and then 5.
unsigned BlockNumberGenerator::nextNumber() {
    unsigned number;
    if (unusedList.empty()) {
        number = nextNew++;
    } else {
        number = unusedList.front();
        unusedList.pop_front();
    }
    append(usedList, USED, number);
    return number;
}

void BlockNumberGenerator::freeNumber(unsigned number) {
    const Membership membership = number < positions.size() ? positions[number].list : NONE;
    if (membership == USED) {
        // The stored iterator must be used before append overwrites it with the place in the
        // unused list.
        usedList.erase(positions[number].at);
    } else if (membership == INACTIVE) {
        inactiveList.erase(positions[number].at);
    } else {
        // The partition no longer matches the numbers: nothing sound can
        // follow, and the objects are left as they are.
        std::cerr << "[WARNING] Number " << number << " not used. It can't be freed." << std::endl;
        // _Exit runs no static destructors, so pending output could be lost without this.
        std::cout.flush();
        std::_Exit(255);
    }
    append(unusedList, UNUSED, number);
}

unsigned BlockNumberGenerator::freeInactive() {
    if (inactiveList.empty()) throw ListEmptyException();
    const unsigned number = inactiveList.front();
    inactiveList.pop_front();
    append(unusedList, UNUSED, number);
    return number;
}

bool BlockNumberGenerator::newNumberCreated() const { return inactiveList.size() < usedList.size(); }

// Splicing keeps every element where it was in memory, so the positions
// stay valid; only the lists they belong to change.
void BlockNumberGenerator::reset() {
    // The inactive list has to be emptied before the used numbers move into it, else those would
    // be freed too. Marking comes before splicing, which empties the source list. With 0 and 1
    // used and 2 inactive, 2 becomes free while 0 and 1 become inactive.
    mark(inactiveList, UNUSED);
    unusedList.splice(unusedList.begin(), inactiveList);
    mark(usedList, INACTIVE);
    inactiveList.splice(inactiveList.end(), usedList);
}

void BlockNumberGenerator::resetAll() {
    mark(inactiveList, UNUSED);
    unusedList.splice(unusedList.begin(), inactiveList);
    mark(usedList, UNUSED);
    unusedList.splice(unusedList.begin(), usedList);
}

void BlockNumberGenerator::reactivateInactive() {
    mark(inactiveList, USED);
    usedList.splice(usedList.begin(), inactiveList);
}

void BlockNumberGenerator::status() {
    const auto line = [](const char* title, const std::list<unsigned>& numbers) {
        std::cout << title << std::flush;
        for (unsigned n : numbers) std::cout << n << " " << std::flush;
        std::cout << std::endl;
    };
    line("[STATUS] used: ", usedList);
    line("[STATUS] inactive: ", inactiveList);
    // The first number printed here, if there is one, is what nextNumber() returns next.
    line("[STATUS] unused: ", unusedList);
}

unsigned BlockNumberGenerator::usedSize() { return unsigned(usedList.size()); }

unsigned BlockNumberGenerator::inactiveSize() const { return unsigned(inactiveList.size()); }

}  // namespace trelkin
