#include "torvel/datastructures/eda/RecycledMemory.h"

#include <new>

namespace torvel::recycledmemory {

namespace {

// Blocks are recycled in size classes of 16 bytes up to 256 bytes; larger
// ones come from the heap and go back to it.
constexpr std::size_t granule = 16;
constexpr std::size_t classCount = 16;

struct FreeBlock {
    FreeBlock* next;
};

// The blocks a thread keeps, by size class; freed with the thread.
struct ThreadLists {
    FreeBlock* heads[classCount] = {};

    ThreadLists() = default;
    ThreadLists(const ThreadLists&) = delete;
    ThreadLists& operator=(const ThreadLists&) = delete;
    ~ThreadLists();
};

thread_local ThreadLists lists;
// Set once the thread's lists are gone: blocks given back while the thread
// ends (by objects destroyed after its lists) go to the heap.
thread_local bool listsReleased = false;

ThreadLists::~ThreadLists() {
    listsReleased = true;
    for (FreeBlock*& head : heads) {
        while (head != nullptr) {
            FreeBlock* const block = head;
            head = block->next;
            ::operator delete(block);
        }
    }
}

std::size_t sizeClass(std::size_t bytes) {
    return bytes == 0 ? 0 : (bytes - 1) / granule;
}

}  // namespace

void* take(std::size_t bytes) {
    const std::size_t index = sizeClass(bytes);
    if (index >= classCount || listsReleased) {
        return ::operator new(bytes);
    }
    FreeBlock*& head = lists.heads[index];
    if (head == nullptr) {
        return ::operator new((index + 1) * granule);
    }
    FreeBlock* const block = head;
    head = block->next;
    return block;
}

void give(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) {
        return;
    }
    const std::size_t index = sizeClass(bytes);
    if (index >= classCount || listsReleased) {
        ::operator delete(block);
        return;
    }
    FreeBlock*& head = lists.heads[index];
    head = new (block) FreeBlock{head};
}

}  // namespace torvel::recycledmemory
