#ifndef TRELKIN_BLOCKNUMBERGENERATOR_H
#define TRELKIN_BLOCKNUMBERGENERATOR_H

// Block numbers of a partition and their cubes over the block-number
// variables. Numbers are handed out from 0 upward; freed numbers are handed
// out again first, in the order in which they were freed.

#include "dd/Cudd.h"

#include <exception>
#include <list>
#include <vector>

namespace trelkin {

// freeInactive() on an empty inactive list.
class ListEmptyException : public std::exception {};

class GenericBlockNumberGenerator {
public:
    // varK must outlive the generator.
    GenericBlockNumberGenerator(Cudd* manager, const std::vector<BDD>& varK);
    GenericBlockNumberGenerator(const GenericBlockNumberGenerator&) = delete;
    GenericBlockNumberGenerator& operator=(const GenericBlockNumberGenerator&) = delete;
    virtual ~GenericBlockNumberGenerator();

    virtual unsigned nextNumber() = 0;
    virtual void reset() = 0;
    virtual void status() = 0;
    virtual unsigned usedSize() = 0;
    virtual BDD getNextNumberBDD();

    // The cube of nr over varK; the first cubes are built once.
    BDD makeNumberBDD(unsigned nr);

protected:
    Cudd* manager;
    const std::vector<BDD>* varK;

private:
    static constexpr unsigned CACHE_SIZE = 500;
    // Entry i holds the cube of i; the bisimulation asks for new numbers in
    // increasing order, so the cache fills from 0 upward.
    std::vector<BDD> cubeCache;
};

class BlockNumberGenerator : public GenericBlockNumberGenerator {
public:
    BlockNumberGenerator(Cudd* manager, const std::vector<BDD>& varK);

    unsigned nextNumber() override;
    // A number in use (or inactive) becomes free; freeing any other number
    // is a fault of the caller that ends the process with status 255.
    void freeNumber(unsigned number);
    unsigned freeInactive();
    bool newNumberCreated() const;
    // The numbers in use become inactive; the inactive ones become free.
    void reset() override;
    // Every number becomes free: used first, then inactive, then those that
    // were free already.
    void resetAll();
    // The inactive numbers are in use again (ahead of those handed out
    // since the last reset).
    void reactivateInactive();
    void status() override;
    unsigned usedSize() override;
    unsigned inactiveSize() const;

    const std::list<unsigned>& getUsedList() const { return usedList; }
    const std::list<unsigned>& getInactiveList() const { return inactiveList; }
    const std::list<unsigned>& getUnusedList() const { return unusedList; }

private:
    enum Membership : unsigned char { NONE, UNUSED, USED, INACTIVE };
    // Where every number handed out so far stands, so that freeing one
    // takes constant time however many blocks there are.
    struct Position {
        Membership list = NONE;
        std::list<unsigned>::iterator at;
    };

    void append(std::list<unsigned>& list, Membership membership, unsigned number);
    void mark(const std::list<unsigned>& list, Membership membership);

    std::list<unsigned> unusedList;
    std::list<unsigned> usedList;
    std::list<unsigned> inactiveList;
    std::vector<Position> positions;  // by number
    unsigned nextNew = 0;
};

}  // namespace trelkin

#endif
