#pragma once

#include <cstddef>

namespace torvel {

// Memory for the small objects that every simulation step makes and drops
// again (the steps of a trace and their lists of transitions). A block given
// back is kept on a list of its thread for the next request of the same size
// class, so that a run in its steady state asks the heap for nothing. Blocks
// may be given back on another thread than the one that took them; what a
// thread keeps is released when it ends.
namespace recycledmemory {

// A block of at least `bytes`, aligned as operator new aligns; throws
// std::bad_alloc.
void* take(std::size_t bytes);
// Gives back a block that take(bytes) returned, with the same `bytes`.
void give(void* block, std::size_t bytes) noexcept;

}  // namespace recycledmemory

// A standard allocator over the recycled memory.
template <class T>
class RecyclingAllocator {
public:
    using value_type = T;

    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(recycledmemory::take(count * sizeof(T))); }
    void deallocate(T* block, std::size_t count) noexcept { recycledmemory::give(block, count * sizeof(T)); }

    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const RecyclingAllocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace torvel
