// The manager: node storage, variables, the unique and computed tables and
// garbage collection.

#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>

#include <sys/mman.h>

using namespace dd_internal;

namespace {

constexpr std::size_t NODE_BLOCK = std::size_t(1) << 14;
constexpr std::size_t SMALL_BLOCKS = 4;
constexpr std::size_t HUGE_PAGE = std::size_t(1) << 21;
// Garbage may pile up to MIN_DEAD nodes, or to one node in DEAD_SHARE of the
// live ones, before a collection. When the computed table keeps being asked
// for results that collections freed (diagrams dropped and built again, as
// when the same small diagrams are built and dropped over and over), more
// garbage is kept, up to as many nodes as the computed table has slots but
// not beyond MAX_KEPT_DEAD: from one such lookup for every LOST_TO_KEEP
// nodes a collection freed, until there are fewer than one for every
// LOST_TO_DROP.
constexpr std::size_t MIN_DEAD = std::size_t(1) << 15;
constexpr std::size_t DEAD_SHARE = 10;
constexpr std::size_t MAX_KEPT_DEAD = std::size_t(1) << 18;
constexpr double LOST_TO_KEEP = 50;
constexpr double LOST_TO_DROP = 400;
// Stored nodes at the first collection: small problems never collect.
constexpr std::size_t FIRST_COLLECTION = std::size_t(1) << 16;
// The computed table grows CACHE_GROWTH times at a step while a table as
// large as it may grow to would have saved at least MIN_CACHE_SAVING of the
// lookups of the last JUDGED_WINDOWS windows, from a sample of its slots; a
// window holds as many sampled lookups as the sample has slots (at least
// MIN_SAMPLE_WINDOW), so that the lookups between two steps pay for moving
// the entries. The table takes at most CACHE_TO_NODES times the memory of
// the most nodes stored so far.
constexpr std::size_t CACHE_GROWTH = 4;
constexpr std::uint64_t MIN_SAMPLE_WINDOW = 1024;
constexpr double MIN_CACHE_SAVING = 0.5;
constexpr std::size_t CACHE_TO_NODES = 16;
// Retired nodes are reused once they reach this share of the computed
// table, whose entries that mention them are then dropped.
constexpr std::size_t RETIRED_SHARE = 2;
// More retired nodes are kept while computing again the results that
// reusing them lost takes at least RECOMPUTED_TO_KEEP of the lookups, up to
// RETIRED_TO_NODES times the most nodes stored (see judgeRetired).
constexpr double RECOMPUTED_TO_KEEP = 0.1;
constexpr std::size_t RETIRED_TO_NODES = 4;
constexpr std::size_t MIN_DEAD_LIST = 1024;
constexpr std::size_t MIN_KEYS_FOR_LIST = std::size_t(1) << 16;
// Costs per node of finding the dead nodes, against one per allocated node
// for a walk over the node blocks: per stored node for a sweep of the
// subtables, per dead node for the list of dead nodes.
constexpr std::size_t SWEEP_COST = 6;
constexpr std::size_t LIST_COST = 3;
// Buckets ahead whose first node a resize of a subtable fetches.
constexpr std::size_t RESIZE_AHEAD = 8;
// Entries ahead whose nodes a scrub of the computed table fetches.
constexpr std::size_t SCRUB_AHEAD = 8;
constexpr std::size_t MAX_DENSITY = 1;  // nodes per bucket before a subtable doubles
// Buckets per node beyond which a subtable shrinks to half its density.
constexpr std::size_t MIN_SPARSENESS = 32;
// Reference counts of retired nodes (see retireNode): a constant.
constexpr DdHalfWord RETIRED_CONSTANT = CUDD_CONST_INDEX;
// Marks a retired node that was made again: its then-child is the node
// made, as long as that node is stored or retired in turn.
constexpr DdHalfWord RESTORED = DD_MAXREF;
constexpr std::size_t DEFAULT_MAX_CACHE = std::size_t(1) << 22;
constexpr std::size_t MIN_CACHE = std::size_t(1) << 10;

std::size_t deadShare(std::size_t keys) { return std::max(MIN_DEAD, keys / DEAD_SHARE); }

std::size_t deadAllowed(const DdManager* dd) {
    const std::size_t share = deadShare(dd->keys);
    return dd->keepGarbage ? std::max(share, std::min(dd->cache.size(), MAX_KEPT_DEAD)) : share;
}

// Whether garbage is worth keeping, from the lookups that lost their
// result since the last collection and the nodes freed by this one.
void judgeGarbage(DdManager* dd, std::size_t freed) {
    const double lost = dd->cacheLostHits - dd->cacheLostHitsAtCollection;
    dd->cacheLostHitsAtCollection = dd->cacheLostHits;
    if (freed == 0) return;
    if (lost * LOST_TO_KEEP >= double(freed)) {
        dd->keepGarbage = true;
    } else if (lost * LOST_TO_DROP < double(freed)) {
        dd->keepGarbage = false;
    }
}

// Called when the retired nodes reach the number kept: whether to keep
// more. Reusing them drops the results that they hold from the computed
// table; when computing those again took at least RECOMPUTED_TO_KEEP of the
// lookups since the last judgement, twice as many are kept from now on.
void judgeRetired(DdManager* dd) {
    const double lookups = dd->cacheLookups - dd->retiredJudgedAt;
    const double recomputed = dd->lostRecomputed;
    dd->retiredJudgedAt = dd->cacheLookups;
    dd->lostRecomputed = 0;
    if (recomputed < RECOMPUTED_TO_KEEP * lookups) return;
    const std::size_t kept = std::max(dd->cache.size() / RETIRED_SHARE, dd->retiredAllowance);
    dd->retiredAllowance = std::max(kept, std::min(2 * kept, RETIRED_TO_NODES * dd->peakKeys));
}

std::uint64_t valueBits(CUDD_VALUE_TYPE value) {
    std::uint64_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// Rehashes a subtable into 2^k buckets.
void resizeSubtable(DdSubtable& t, unsigned int k) {
    std::vector<DdNode*> buckets;
    try {
        buckets.assign(std::size_t(1) << k, nullptr);
    } catch (const std::bad_alloc&) {
        return;  // longer chains, still correct
    }
    const unsigned int shift = 64 - k;
    // Each node is read for its hash: the heads of later buckets are
    // fetched ahead, so that their misses overlap.
    const std::size_t slots = t.buckets.size();
    for (std::size_t i = 0; i < slots; ++i) {
        if (i + RESIZE_AHEAD < slots) __builtin_prefetch(t.buckets[i + RESIZE_AHEAD]);
        DdNode* head = t.buckets[i];
        while (head != nullptr) {
            DdNode* following = head->next;
            const std::size_t pos = nodeSlot(head, shift);
            head->next = buckets[pos];
            buckets[pos] = head;
            head = following;
        }
    }
    t.buckets.swap(buckets);
    t.shift = shift;
}

bool wholeHugePages(std::size_t bytes) {
    return bytes >= HUGE_PAGE && bytes % HUGE_PAGE == 0 && bytes <= std::numeric_limits<std::size_t>::max() - HUGE_PAGE;
}

// The memory of a new block. The first blocks of a manager have their own;
// the later ones are cut from chunks that fill a huge page of the processor
// (where the system has them), so that walking nodes spread over many
// blocks misses the address translation's cache less often. The first
// block of a chunk owns it.
DdNode* blockMemory(DdManager* dd, std::size_t* owned) {
    const std::size_t bytes = NODE_BLOCK * sizeof(DdNode);
    if (dd->chunkBlocks > 0) {
        DdNode* block = dd->chunkRest;
        dd->chunkRest += NODE_BLOCK;
        --dd->chunkBlocks;
        *owned = 0;
        return block;
    }
    if (dd->nodeBlocks.size() < SMALL_BLOCKS || HUGE_PAGE % bytes != 0) {
        *owned = bytes;
        return static_cast<DdNode*>(allocatePages(bytes));
    }
    DdNode* chunk = static_cast<DdNode*>(allocatePages(HUGE_PAGE));
    if (chunk == nullptr) return nullptr;
    dd->chunkRest = chunk + NODE_BLOCK;
    dd->chunkBlocks = HUGE_PAGE / bytes - 1;
    *owned = HUGE_PAGE;
    return chunk;
}

bool addBlock(DdManager* dd) {
    try {
        dd->nodeBlocks.reserve(dd->nodeBlocks.size() + 1);
    } catch (const std::bad_alloc&) {
        dd->errorCode = CUDD_MEMORY_OUT;
        return false;
    }
    std::size_t owned = 0;
    DdNode* block = blockMemory(dd, &owned);
    if (block == nullptr) {
        dd->errorCode = CUDD_MEMORY_OUT;
        return false;
    }
    for (std::size_t i = 0; i < NODE_BLOCK; ++i) {
        new (&block[i]) DdNode;
        block[i].index = FREE_INDEX;
        block[i].ref = 0;
        block[i].next = i + 1 < NODE_BLOCK ? &block[i + 1] : dd->freeList;
    }
    dd->nodeBlocks.emplace_back(block, DdManager::FreeBlock{owned});
    dd->freeList = block;
    dd->freeNodes += NODE_BLOCK;
    return true;
}

bool isFreed(std::uintptr_t p) {
    return p != 0 && Cudd_Regular(reinterpret_cast<DdNode*>(p))->index == FREE_INDEX;
}

// Drops the entries that mention a freed node. An entry whose key lives on
// but whose result was freed keeps its key without a result, so that
// lookups still tell a result that died from a miss (see judgeGarbage).
void scrubEntries(std::vector<DdCacheEntry>& table) {
    // Each entry is checked by reading the nodes it mentions: those of
    // later entries are fetched ahead, so that their misses overlap.
    const std::size_t slots = table.size();
    for (std::size_t i = 0; i < slots; ++i) {
        if (i + SCRUB_AHEAD < slots) {
            const DdCacheEntry& ahead = table[i + SCRUB_AHEAD];
            __builtin_prefetch(ahead.f);
            __builtin_prefetch(ahead.g);
            __builtin_prefetch(reinterpret_cast<const void*>(ahead.data));
            if ((ahead.data & DATA_H_IS_NODE) != 0) __builtin_prefetch(reinterpret_cast<const void*>(ahead.h));
        }
        DdCacheEntry& e = table[i];
        if (e.f == nullptr) continue;
        if (isFreed(bits(e.f)) || isFreed(bits(e.g)) ||
            ((e.data & DATA_H_IS_NODE) != 0 && isFreed(e.h & ~std::uintptr_t(0xE)))) {
            e.f = nullptr;
        } else if (isFreed(e.data & ~DATA_H_IS_NODE)) {
            e.data &= DATA_H_IS_NODE;
        }
    }
}

// The computed table and the shadow of its sample.
void scrubCache(DdManager* dd) {
    scrubEntries(dd->cache);
    scrubEntries(dd->cacheShadow);
}

// The largest power of two not above n (n > 0).
std::size_t floorPowerOfTwo(std::size_t n) {
    std::size_t p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

// The slots the computed table may grow to: the hard limit, and as many
// as take CACHE_TO_NODES times the memory of the most nodes stored so far;
// never fewer than it was made with.
std::size_t cacheLimit(const DdManager* dd) {
    const std::size_t perNode = CACHE_TO_NODES * sizeof(DdNode) / sizeof(DdCacheEntry);
    const std::size_t nodes = std::max<std::size_t>(dd->peakKeys, 1);
    const std::size_t tied = nodes > std::numeric_limits<std::size_t>::max() / perNode ? dd->cacheHardSlots : nodes * perNode;
    return std::max(dd->cacheInitSlots, floorPowerOfTwo(std::max<std::size_t>(std::min(dd->cacheHardSlots, tied), 1)));
}

// Starts a window of the sample.
void startCacheWindow(DdManager* dd) {
    dd->sampledLookups = 0;
    dd->windowStart = dd->cacheLookups;
    dd->windowRecomputed = 0;
    dd->shadowRecomputation.hash = 0;
}

// An empty shadow of the sample for a table of the slots that the table may
// grow to (none when it cannot grow), and no windows judged.
void resetCacheShadow(DdManager* dd) {
    startCacheWindow(dd);
    dd->judgedWindows = 0;
    std::vector<DdCacheEntry>().swap(dd->cacheShadow);
    const std::size_t slots = dd->cache.size();
    const std::size_t limit = cacheLimit(dd);
    dd->cacheShadowBits = limit > slots ? log2Ceil(limit / slots) : 0;
    if (dd->cacheShadowBits == 0) return;
    try {
        dd->cacheShadow.assign(slots / CACHE_SAMPLE_SETS << dd->cacheShadowBits, DdCacheEntry{nullptr, nullptr, 0, 0});
    } catch (const std::bad_alloc&) {
        std::vector<DdCacheEntry>().swap(dd->cacheShadow);
    }
}

// The place of a key of a sampled slot in the shadow: the slots of the
// larger table that share their slot in the computed table, for each
// sampled slot in turn.
std::size_t shadowSlot(const DdManager* dd, std::uint64_t hash) {
    const unsigned int r = dd->cacheShadowBits;
    const std::size_t larger = std::size_t(hash >> (dd->cacheShift - r));
    return (larger / (CACHE_SAMPLE_SETS << r) << r) | (larger & ((std::size_t(1) << r) - 1));
}

// Moves the entries into a table of the given slots (a power of two); keeps
// the table as it is when memory runs out, and grows it no further.
void resizeCache(DdManager* dd, std::size_t slots) {
    decltype(dd->cache) cache;
    try {
        cache.assign(slots, DdCacheEntry{nullptr, nullptr, 0, 0});
    } catch (const std::bad_alloc&) {
        dd->cacheHardSlots = dd->cache.size();
        resetCacheShadow(dd);
        return;
    }
    const unsigned int shift = 64 - log2Ceil(slots);
    // A larger table keeps every entry: each has one place in it.
    for (const DdCacheEntry& e : dd->cache) {
        if (e.f != nullptr) cache[cacheHash(bits(e.f), bits(e.g), e.h) >> shift] = e;
    }
    dd->cache.swap(cache);
    dd->cacheShift = shift;
    resetCacheShadow(dd);
}

// Called when a window of the sample is complete. The shadow holds the
// entries that the sampled slots would hold in the larger table (each
// sampled slot of the table shares its keys with as many slots of the
// larger table as it is larger). A lookup there that the shadow would have
// answered, but the table cannot, starts a computation that the larger
// table would have saved, with all the lookups it takes: those computations
// of the sample, scaled up to all slots, are what growing saves. Growing
// in steps stops short of the larger table when a step takes the table
// past the lookups' reach.
void growCacheIfItPays(DdManager* dd) {
    const unsigned int k = dd->judgedWindows++ % DdManager::JUDGED_WINDOWS;
    dd->judgedLookups[k] = dd->cacheLookups - dd->windowStart;
    dd->judgedRecomputed[k] = dd->windowRecomputed * CACHE_SAMPLE_SETS;
    startCacheWindow(dd);
    const std::size_t slots = dd->cache.size();
    const std::size_t limit = cacheLimit(dd);
    if (limit != slots << dd->cacheShadowBits) {
        // The limit moved with the nodes stored: the sample starts again.
        resetCacheShadow(dd);
        return;
    }
    if (dd->judgedWindows < DdManager::JUDGED_WINDOWS) return;
    double lookups = 0, saved = 0;
    for (unsigned int i = 0; i < DdManager::JUDGED_WINDOWS; ++i) {
        lookups += dd->judgedLookups[i];
        saved += dd->judgedRecomputed[i];
    }
    if (saved < MIN_CACHE_SAVING * lookups) return;
    resizeCache(dd, std::min(slots * CACHE_GROWTH, limit));
}

// Whether an entry holds the result for a key: one that a collection freed
// counts, as it can mostly be made again.
bool holdsResult(const DdCacheEntry& e, const DdNode* f, const DdNode* g, std::uintptr_t h) {
    return e.f == f && e.g == g && e.h == h && (e.data & ~DATA_H_IS_NODE) != 0;
}

// Called when the unique table reaches its collection threshold.
void collectAtThreshold(DdManager* dd) {
    cuddGarbageCollect(dd, 1);
    dd->gcThreshold = dd->keys + deadAllowed(dd);
}

// Drops the reference that a node held on its child; true when the child
// (an internal node) died.
bool releaseChild(DdNode* child) {
    DdNode* c = Cudd_Regular(child);
    if (c->ref == DD_MAXREF) return false;
    assert(c->ref > 0);
    --c->ref;
    return c->ref == 0 && !cuddIsConstant(c);
}

// Keeps a node that died on the list of the next collection, when the list
// is full: nodes revived since stay on the list until it grows to twice the
// dead nodes, when it is cut down to the dead ones. Without the list (no
// memory, or few nodes), the next collection sweeps every subtable.
void noteDeathOnFullList(DdManager* dd, DdNode* n) {
    std::vector<DdNode*>& list = dd->deadNodes;
    if (dd->keys < MIN_KEYS_FOR_LIST) {
        // A sweep of small subtables costs less than keeping the list.
        dd->deadNodesLost = true;
        return;
    }
    if (list.size() >= 2 * std::max(dd->dead, MIN_DEAD_LIST)) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const DdNode* d) { return d->ref != 0 || d->index == FREE_INDEX; }),
                   list.end());
    }
    try {
        list.push_back(n);
    } catch (const std::bad_alloc&) {
        dd->deadNodesLost = true;
    }
}

// Keeps a node that died for the next collection; most deaths take the
// first two lines.
inline void noteDeath(DdManager* dd, DdNode* n) {
    if (dd->deadNodesLost) return;
    std::vector<DdNode*>& list = dd->deadNodes;
    if (list.size() < list.capacity() && dd->keys >= MIN_KEYS_FOR_LIST) {
        list.push_back(n);
    } else {
        noteDeathOnFullList(dd, n);
    }
}

// A node died: it releases its children, which may die in turn. The loop
// follows the else-children, the recursion the then-children.
void killNode(DdManager* dd, DdNode* n) {
    for (;;) {
        noteDeath(dd, n);
        ++dd->dead;
        ++dd->subtables[std::size_t(dd->perm[n->index])].dead;
        if (releaseChild(cuddT(n))) killNode(dd, cuddT(n));
        DdNode* e = Cudd_Regular(cuddE(n));
        if (!releaseChild(e)) return;
        n = e;
    }
}

// References a child of a revived node; true when the child was dead.
bool reviveChild(DdNode* child) {
    DdNode* c = Cudd_Regular(child);
    const bool wasDead = c->ref == 0 && !cuddIsConstant(c);
    cuddRef(c);
    return wasDead;
}

// The node (index, T, E) of the subtable, found or created; creation may
// collect garbage or (if allowed) reorder first. Returns NULL when memory
// runs out or after a reordering, which sets dd->reordered.
DdNode* uniqueInter(DdManager* dd, int index, DdNode* T, DdNode* E, bool mayReorder) {
    if (T == E) return T;
    assert(!Cudd_IsComplement(T));
    assert(index >= 0 && index < dd->size);
    if (DdNode* n = findNode(dd->subtables[dd->perm[index]], T, E)) return found(dd, n);
    if (mayReorder && dd->autoDyn && !dd->reordering && reorderingDue(dd)) {
        // The caller gives up and its entry point starts again in the new
        // order (unless a hook cancelled the reordering).
        const unsigned int before = dd->reorderings;
        reorder(dd, dd->autoMethod);
        if (dd->reorderings != before) return nullptr;
    }
    if (dd->gcEveryNthNode != 0 && --dd->gcCountdown == 0) {
        dd->gcCountdown = dd->gcEveryNthNode;
        cuddGarbageCollect(dd, 1);
    } else if (dd->keys >= dd->gcThreshold) {
        collectAtThreshold(dd);
    }
    return createNode(dd, dd->subtables[dd->perm[index]], DdHalfWord(index), T, E);
}

// Room for one more element, so that adding it cannot throw; the capacity
// grows by doubling, so that adding n variables one by one takes linear time.
template <typename T>
void reserveOneMore(std::vector<T>& v) {
    if (v.size() == v.capacity()) v.reserve(std::max<std::size_t>(16, 2 * v.capacity()));
}

// A new variable with the next index on the given level (at most the
// number of variables): the subtables from that level down move one level
// down.
bool insertVariable(DdManager* dd, int level) {
    const int index = dd->size;
    try {
        reserveOneMore(dd->subtables);
        reserveOneMore(dd->perm);
        reserveOneMore(dd->invperm);
        reserveOneMore(dd->vars);
        DdSubtable sub;
        initSubtable(sub, dd->initSlots);
        dd->subtables.insert(dd->subtables.begin() + level, std::move(sub));
    } catch (const std::bad_alloc&) {
        dd->errorCode = CUDD_MEMORY_OUT;
        return false;
    }
    if (level < index) {
        for (int& l : dd->perm) {
            if (l >= level) ++l;
        }
    }
    dd->perm.push_back(level);
    dd->invperm.insert(dd->invperm.begin() + level, index);
    dd->vars.push_back(nullptr);
    ++dd->size;
    DdNode* v = uniqueInter(dd, index, dd->one, Cudd_Not(dd->one), false);
    if (v == nullptr) {
        --dd->size;
        dd->vars.pop_back();
        dd->invperm.erase(dd->invperm.begin() + level);
        dd->perm.pop_back();
        for (int& l : dd->perm) {
            if (l > level) --l;
        }
        dd->subtables.erase(dd->subtables.begin() + level);
        return false;
    }
    cuddRef(v);
    dd->vars[index] = v;
    if (level < index) treeInsertLevel(dd, unsigned(level));
    return true;
}

// The 0/1 ADD of an existing variable.
DdNode* addProjection(DdManager* dd, int index) {
    return retry(dd, [&] { return cuddUniqueInter(dd, index, dd->one, dd->zero); });
}

}  // namespace

void DdManager::FreeBlock::operator()(DdNode* block) const {
    if (bytes != 0) freePages(block, bytes);
}

namespace dd_internal {

void* allocatePages(std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (wholeHugePages(bytes)) {
        // Mapped with a huge page to spare, then trimmed to the aligned part.
        const std::size_t span = bytes + HUGE_PAGE;
        void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return nullptr;
        const std::uintptr_t first = bits(mapped);
        const std::uintptr_t start = (first + HUGE_PAGE - 1) & ~std::uintptr_t(HUGE_PAGE - 1);
        const std::size_t lead = start - first;
        if (lead != 0) munmap(mapped, lead);
        if (span - lead - bytes != 0) munmap(reinterpret_cast<char*>(start) + bytes, span - lead - bytes);
        void* memory = reinterpret_cast<void*>(start);
        madvise(memory, bytes, MADV_HUGEPAGE);
        return memory;
    }
#endif
    return std::malloc(bytes);
}

void freePages(void* memory, std::size_t bytes) {
    if (memory == nullptr) return;
#ifdef MADV_HUGEPAGE
    if (wholeHugePages(bytes)) {
        munmap(memory, bytes);
        return;
    }
#endif
    std::free(memory);
}

void initSubtable(DdSubtable& t, std::size_t slots) {
    const unsigned int k = std::max(1u, log2Ceil(slots));
    t.buckets.assign(std::size_t(1) << k, nullptr);
    t.shift = 64 - k;
    t.keys = 0;
    t.dead = 0;
}

// Hash of a node in its table: children for internal nodes, the value for
// constants.
std::size_t nodeSlot(const DdNode* n, unsigned int shift) {
    if (n->index == CUDD_CONST_INDEX) return hash2(valueBits(cuddV(n)), 0, shift);
    return hash2(bits(n->payload.kids.T), bits(n->payload.kids.E), shift);
}

void growSubtableIfFull(DdSubtable& t) {
    if (t.keys >= t.buckets.size() * MAX_DENSITY) resizeSubtable(t, 64 - t.shift + 1);
}

void reserveSlots(DdSubtable& t, std::size_t keys) {
    if (keys >= t.buckets.size() * MAX_DENSITY) resizeSubtable(t, log2Ceil(keys / MAX_DENSITY + 1));
}

void emptySubtable(DdSubtable& t, unsigned int k) {
    try {
        std::vector<DdNode*>(std::size_t(1) << k, nullptr).swap(t.buckets);
        t.shift = 64 - k;
    } catch (const std::bad_alloc&) {
        std::fill(t.buckets.begin(), t.buckets.end(), nullptr);
    }
}

unsigned int sparseBucketBits(const DdManager* dd, const DdSubtable& t) {
    const std::size_t slots = t.buckets.size();
    if (slots <= dd->initSlots || t.keys * MIN_SPARSENESS >= slots) return 0;
    return std::max(log2Ceil(dd->initSlots), log2Ceil(2 * t.keys * MAX_DENSITY));
}

unsigned int log2Ceil(std::size_t n) {
    unsigned int k = 0;
    while ((std::size_t(1) << k) < n) ++k;
    return k;
}

std::size_t retireUnreferenced(DdManager* dd, DdSubtable& sub) {
    std::size_t freed = 0;
    for (DdNode*& head : sub.buckets) {
        DdNode** link = &head;
        while (DdNode* n = *link) {
            if (n->ref == 0) {
                *link = n->next;
                retireNode(dd, n);
                ++freed;
            } else {
                link = &n->next;
            }
        }
    }
    sub.keys -= freed;
    return freed;
}

void retireNode(DdManager* dd, DdNode* n) {
    n->ref = n->index == CUDD_CONST_INDEX ? RETIRED_CONSTANT : n->index + 1;
    n->index = FREE_INDEX;
    if (dd->retired == nullptr) dd->retiredTail = n;
    n->next = dd->retired;
    dd->retired = n;
    ++dd->retiredNodes;
}

namespace {

// A child of a retired node, made again and referenced; NULL when that
// cannot be done.
DdNode* restoreChild(DdManager* dd, DdNode* kid) {
    DdNode* made = Cudd_Regular(kid)->index == FREE_INDEX ? restoreRetired(dd, Cudd_Regular(kid)) : found(dd, Cudd_Regular(kid));
    if (made == nullptr) return nullptr;
    // Referenced at once: a node without references could not tell
    // whether it holds its children.
    cuddRef(made);
    return Cudd_NotCond(made, Cudd_IsComplement(kid));
}

}  // namespace

// A stored node with the function of the retired node, whose children are
// stored or retired in turn; NULL when a retired node on the way was freed
// otherwise, or when the order changed so that the variable no longer lies
// above its children. Nothing is collected meanwhile: retired nodes stay as
// they are until the node is made.
DdNode* restoreRetired(DdManager* dd, DdNode* retired) {
    if (retired->ref == RESTORED) {
        DdNode* made = retired->payload.kids.T;
        return made->index == FREE_INDEX ? restoreRetired(dd, made) : found(dd, made);
    }
    if (retired->ref == 0) return nullptr;
    if (retired->ref == RETIRED_CONSTANT) {
        DdNode* n = cuddUniqueConst(dd, retired->payload.value);
        if (n != nullptr) {
            retired->ref = RESTORED;
            retired->payload.kids.T = n;
        }
        return n;
    }
    const DdHalfWord index = retired->ref - 1;
    const int level = dd->perm[index];
    DdNode* kids[2] = {retired->payload.kids.T, retired->payload.kids.E};
    int held = 0;  // children made and referenced so far
    for (; held < 2; ++held) {
        DdNode* made = restoreChild(dd, kids[held]);
        if (made == nullptr) break;
        kids[held] = made;
        if (levelOf(dd, Cudd_Regular(made)) <= level) {
            ++held;
            break;
        }
    }
    DdNode* n = nullptr;
    if (held == 2 && levelOf(dd, Cudd_Regular(kids[1])) > level) {
        DdSubtable& sub = dd->subtables[std::size_t(level)];
        n = findNode(sub, kids[0], kids[1]);
        if (n != nullptr) {
            n = found(dd, n);
        } else {
            // Each node made again counts as a lookup that lost its result.
            n = createNode(dd, sub, index, kids[0], kids[1]);
            dd->cacheLostHits += 1;
        }
    }
    for (int k = 0; k < held; ++k) {
        if (n != nullptr) {
            cuddDeref(kids[k]);
        } else {
            Cudd_RecursiveDeref(dd, kids[k]);
        }
    }
    if (n == nullptr) {
        retired->ref = 0;
    } else {
        retired->ref = RESTORED;
        retired->payload.kids.T = n;
    }
    return n;
}

bool manyRetired(const DdManager* dd) {
    return dd->retiredNodes > 0 && dd->retiredNodes >= std::max(dd->cache.size() / RETIRED_SHARE, dd->retiredAllowance);
}

void noteLostResult(DdManager* dd, std::uint64_t hash) {
    if (dd->lostRecomputation.hash == 0) dd->lostRecomputation = DdManager::Recomputation{hash, dd->cacheLookups};
}

void finishLostResult(DdManager* dd, std::uint64_t hash) {
    DdManager::Recomputation& r = dd->lostRecomputation;
    if (r.hash != hash) return;
    dd->lostRecomputed += dd->cacheLookups - r.start;
    r.hash = 0;
}

void reuseRetired(DdManager* dd) {
    // Retired nodes are marked free already: the list joins the free list
    // as it is (walking it would miss the processor's cache at every node).
    if (dd->retired == nullptr) return;
    dd->retiredTail->next = dd->freeList;
    dd->freeList = dd->retired;
    dd->freeNodes += dd->retiredNodes;
    dd->retired = nullptr;
    dd->retiredTail = nullptr;
    dd->retiredNodes = 0;
}

// Frees every unreferenced node and puts the others back into emptied
// subtables, from a walk over the node blocks in memory order.
std::size_t rebuildSubtables(DdManager* dd) {
    // A subtable that grew for nodes most of which have died is emptied
    // into fewer buckets (enough for all its keys), so that it is not
    // cleared whole at every later collection.
    for (DdSubtable& sub : dd->subtables) {
        if (const unsigned int fewer = sparseBucketBits(dd, sub)) {
            emptySubtable(sub, fewer);
        } else {
            std::fill(sub.buckets.begin(), sub.buckets.end(), nullptr);
        }
        sub.keys = 0;
    }
    std::size_t freed = 0;
    for (auto block = dd->nodeBlocks.rbegin(); block != dd->nodeBlocks.rend(); ++block) {
        for (std::size_t i = NODE_BLOCK; i-- > 0;) {
            DdNode* n = &(*block)[i];
            if (n->index == FREE_INDEX || n->index == CUDD_CONST_INDEX) continue;
            if (n->ref == 0) {
                retireNode(dd, n);
                ++freed;
                continue;
            }
            DdSubtable& sub = dd->subtables[std::size_t(dd->perm[n->index])];
            DdNode*& head = sub.buckets[nodeSlot(n, sub.shift)];
            n->next = head;
            head = n;
            ++sub.keys;
        }
    }
    return freed;
}

std::size_t collectGarbage(DdManager* dd) {
    // Dead nodes have released their children already, so they can go in
    // any order. The list also holds nodes that were revived since, and
    // nodes that a reordering freed (perhaps reused since). The walk over
    // the blocks reads memory in order; the sweep of the subtables and the
    // list miss the processor's cache at most nodes.
    std::size_t freed = 0;
    const std::size_t allocated = dd->nodeBlocks.size() * NODE_BLOCK;
    if (allocated <= (dd->deadNodesLost ? SWEEP_COST * dd->keys : LIST_COST * dd->dead)) {
        freed = rebuildSubtables(dd);
        dd->deadNodesLost = false;
    } else if (dd->deadNodesLost) {
        for (DdSubtable& sub : dd->subtables) freed += retireUnreferenced(dd, sub);
        dd->deadNodesLost = false;
    } else {
        for (DdNode* n : dd->deadNodes) {
            if (n->ref != 0 || n->index == FREE_INDEX) continue;
            DdSubtable& sub = dd->subtables[std::size_t(dd->perm[n->index])];
            DdNode** link = &sub.buckets[nodeSlot(n, sub.shift)];
            while (*link != n) link = &(*link)->next;
            *link = n->next;
            --sub.keys;
            retireNode(dd, n);
            ++freed;
        }
    }
    dd->deadNodes.clear();
    // Subtables that grew for nodes that have died give their buckets back:
    // a rebuilding collection clears every bucket.
    for (DdSubtable& sub : dd->subtables) {
        sub.dead = 0;
        if (const unsigned int fewer = sparseBucketBits(dd, sub)) resizeSubtable(sub, fewer);
    }
    dd->keys -= freed;
    dd->dead = 0;
    judgeGarbage(dd, freed);
    freed += retireUnreferenced(dd, dd->constants);
    dd->gcThreshold = dd->keys + deadAllowed(dd);
    dd->peakLive = std::max(dd->peakLive, dd->keys);
    ++dd->garbageCollections;
    return freed;
}

DdNode* findNode(const DdSubtable& sub, const DdNode* T, const DdNode* E) {
    for (DdNode* n = sub.buckets[hash2(bits(T), bits(E), sub.shift)]; n != nullptr; n = n->next) {
        if (n->payload.kids.T == T && n->payload.kids.E == E) return n;
    }
    return nullptr;
}

DdNode* createNode(DdManager* dd, DdSubtable& sub, DdHalfWord index, DdNode* T, DdNode* E) {
    growSubtableIfFull(sub);
    const std::size_t pos = hash2(bits(T), bits(E), sub.shift);
    DdNode* n = allocNode(dd);
    if (n == nullptr) return nullptr;
    n->index = index;
    n->ref = 0;
    n->payload.kids.T = T;
    n->payload.kids.E = E;
    cuddRef(T);
    cuddRef(E);
    n->next = sub.buckets[pos];
    sub.buckets[pos] = n;
    ++sub.keys;
    ++dd->keys;
    dd->peakKeys = std::max(dd->peakKeys, dd->keys);
    return n;
}

DdNode* allocNode(DdManager* dd) {
    if (dd->freeList == nullptr && !addBlock(dd)) return nullptr;
    DdNode* n = dd->freeList;
    dd->freeList = n->next;
    --dd->freeNodes;
    return n;
}

void freeNode(DdManager* dd, DdNode* n) {
    n->index = FREE_INDEX;
    n->next = dd->freeList;
    dd->freeList = n;
    ++dd->freeNodes;
}

bool reserveNodes(DdManager* dd, std::size_t n) {
    while (dd->freeNodes < n) {
        if (!addBlock(dd)) return false;
    }
    return true;
}

void flushCache(DdManager* dd) {
    // All-zero entries are empty.
    std::memset(static_cast<void*>(dd->cache.data()), 0, dd->cache.size() * sizeof(DdCacheEntry));
    std::fill(dd->cacheShadow.begin(), dd->cacheShadow.end(), DdCacheEntry{nullptr, nullptr, 0, 0});
}

void sampleCacheLookup(DdManager* dd, std::uint64_t hash, const DdNode* f, const DdNode* g, std::uintptr_t h) {
    // Without a shadow the windows still count, for the limit may rise.
    if (!dd->cacheShadow.empty() && dd->shadowRecomputation.hash == 0 &&
        !holdsResult(dd->cache[hash >> dd->cacheShift], f, g, h) &&
        holdsResult(dd->cacheShadow[shadowSlot(dd, hash)], f, g, h)) {
        dd->shadowRecomputation = DdManager::Recomputation{hash, dd->cacheLookups};
    }
    ++dd->sampledLookups;
    if (dd->sampledLookups >= std::max<std::uint64_t>(MIN_SAMPLE_WINDOW, dd->cache.size() / CACHE_SAMPLE_SETS)) {
        growCacheIfItPays(dd);
    }
}

void sampleCacheInsert(DdManager* dd, std::uint64_t hash, const DdCacheEntry& entry) {
    if (dd->cacheShadow.empty()) return;
    dd->cacheShadow[shadowSlot(dd, hash)] = entry;
    DdManager::Recomputation& r = dd->shadowRecomputation;
    if (r.hash == hash) {
        dd->windowRecomputed += dd->cacheLookups - r.start;
        r.hash = 0;
    }
}

std::size_t nodeCount(const DdManager* dd) {
    std::size_t count = liveNodes(dd);
    // The manager holds one reference on each projection function.
    for (const DdNode* v : dd->vars) {
        if (v->ref == 1) --count;
    }
    for (const DdNode* head : dd->constants.buckets) {
        for (const DdNode* n = head; n != nullptr; n = n->next) {
            if (n->ref > 0 && n != dd->one && n != dd->zero) ++count;
        }
    }
    return count;
}

void reclaim(DdManager* dd, DdNode* node) {
    for (;;) {
        if (dd->dead > 0) --dd->dead;
        std::size_t& levelDead = dd->subtables[std::size_t(dd->perm[node->index])].dead;
        if (levelDead > 0) --levelDead;
        if (reviveChild(cuddT(node))) reclaim(dd, cuddT(node));
        DdNode* e = Cudd_Regular(cuddE(node));
        if (!reviveChild(e)) return;
        node = e;
    }
}

}  // namespace dd_internal

DdManager* Cudd_Init(unsigned int numVars, unsigned int numVarsZ, unsigned int numSlots, unsigned int cacheSize,
                     unsigned long maxMemory) {
    if (numVarsZ != 0) return nullptr;  // no ZDDs in this package
    std::unique_ptr<DdManager> dd;
    try {
        dd.reset(new DdManager);
        dd->initSlots = std::max(numSlots, 4u);
        dd->maxMemory = maxMemory;
        initSubtable(dd->constants, 64);
        const std::size_t slots = std::size_t(1) << log2Ceil(std::max<std::size_t>(cacheSize, MIN_CACHE));
        std::size_t maxSlots = DEFAULT_MAX_CACHE;
        if (maxMemory != 0) maxSlots = std::size_t(1) << log2Ceil(maxMemory / 4 / sizeof(DdCacheEntry) + 1);
        dd->cacheDefaultHardSlots = maxSlots;
        dd->cacheHardSlots = maxSlots;
        dd->cacheInitSlots = slots;
        dd->cache.assign(slots, DdCacheEntry{nullptr, nullptr, 0, 0});
        dd->cacheShift = 64 - log2Ceil(slots);
        resetCacheShadow(dd.get());
        dd->gcThreshold = FIRST_COLLECTION;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    dd->one = cuddUniqueConst(dd.get(), 1.0);
    dd->zero = cuddUniqueConst(dd.get(), 0.0);
    if (dd->one == nullptr || dd->zero == nullptr) return nullptr;
    dd->one->ref = DD_MAXREF;
    dd->zero->ref = DD_MAXREF;
    for (unsigned int i = 0; i < numVars; ++i) {
        if (!insertVariable(dd.get(), dd->size)) return nullptr;
    }
    return dd.release();
}

void Cudd_Quit(DdManager* dd) { delete dd; }

void Cudd_Ref(DdNode* node) { cuddRef(node); }

void Cudd_RecursiveDeref(DdManager* dd, DdNode* node) {
    if (releaseChild(node)) killNode(dd, Cudd_Regular(node));
}

void Cudd_Deref(DdNode* node) { cuddDeref(node); }

int Cudd_CheckZeroRef(DdManager* dd) {
    cuddGarbageCollect(dd, 1);
    int count = 0;
    for (const DdSubtable& sub : dd->subtables) {
        for (DdNode* n : sub.buckets) {
            for (; n != nullptr; n = n->next) {
                const bool projection = dd->vars[n->index] == n;
                if (n->ref > (projection ? 1u : 0u)) ++count;
            }
        }
    }
    for (DdNode* n : dd->constants.buckets) {
        for (; n != nullptr; n = n->next) {
            if (n != dd->one && n != dd->zero && n->ref > 0) ++count;
        }
    }
    return count;
}

int Cudd_ReadSize(DdManager* dd) { return dd->size; }

int Cudd_ReadPerm(DdManager* dd, int index) {
    if (unsigned(index) == CUDD_CONST_INDEX) return CUDD_CONST_LEVEL;
    if (index < 0 || index >= dd->size) return -1;
    return dd->perm[index];
}

int Cudd_ReadInvPerm(DdManager* dd, int level) {
    if (level == CUDD_CONST_LEVEL) return int(CUDD_CONST_INDEX);
    if (level < 0 || level >= dd->size) return -1;
    return dd->invperm[level];
}

DdNode* Cudd_ReadOne(DdManager* dd) { return dd->one; }
DdNode* Cudd_ReadZero(DdManager* dd) { return dd->zero; }
DdNode* Cudd_ReadLogicZero(DdManager* dd) { return Cudd_Not(dd->one); }

DdNode* Cudd_bddIthVar(DdManager* dd, int index) {
    if (index < 0 || unsigned(index) >= FREE_INDEX) return invalidArgument(dd);
    while (dd->size <= index) {
        if (!insertVariable(dd, dd->size)) return nullptr;
    }
    return dd->vars[index];
}

DdNode* Cudd_bddNewVar(DdManager* dd) { return Cudd_bddIthVar(dd, dd->size); }

DdNode* Cudd_addIthVar(DdManager* dd, int index) {
    if (Cudd_bddIthVar(dd, index) == nullptr) return nullptr;
    return addProjection(dd, index);
}

DdNode* Cudd_addNewVar(DdManager* dd) { return Cudd_addIthVar(dd, dd->size); }

DdNode* Cudd_bddNewVarAtLevel(DdManager* dd, int level) {
    if (level < 0) return invalidArgument(dd);
    if (unsigned(dd->size) + 1 >= FREE_INDEX) return invalidArgument(dd);
    if (!insertVariable(dd, std::min(level, dd->size))) return nullptr;
    return dd->vars[dd->size - 1];
}

DdNode* Cudd_addNewVarAtLevel(DdManager* dd, int level) {
    if (Cudd_bddNewVarAtLevel(dd, level) == nullptr) return nullptr;
    return addProjection(dd, dd->size - 1);
}

DdNode* Cudd_addConst(DdManager* dd, CUDD_VALUE_TYPE value) { return cuddUniqueConst(dd, value); }

Cudd_ErrorType Cudd_ReadErrorCode(DdManager* dd) { return dd->errorCode; }
void Cudd_ClearErrorCode(DdManager* dd) { dd->errorCode = CUDD_NO_ERROR; }
FILE* Cudd_ReadStderr(DdManager* dd) { return dd->err; }
void Cudd_SetStderr(DdManager* dd, FILE* fp) { dd->err = fp; }
double Cudd_ReadCacheLookUps(DdManager* dd) { return dd->cacheLookups; }
double Cudd_ReadCacheHits(DdManager* dd) { return dd->cacheHits; }
unsigned int Cudd_ReadCacheSlots(DdManager* dd) { return unsigned(dd->cache.size()); }

void Cudd_SetMaxCacheHard(DdManager* dd, unsigned int mc) {
    dd->cacheHardSlots = mc == 0 ? dd->cacheDefaultHardSlots : mc;
    resetCacheShadow(dd);
}

unsigned int Cudd_ReadMaxCacheHard(DdManager* dd) {
    return unsigned(std::min<std::size_t>(dd->cacheHardSlots, std::numeric_limits<unsigned int>::max()));
}
long Cudd_ReadPeakNodeCount(DdManager* dd) { return long(dd->peakKeys); }
int Cudd_ReadPeakLiveNodeCount(DdManager* dd) { return int(dd->peakLive); }
int Cudd_ReadGarbageCollections(DdManager* dd) { return dd->garbageCollections; }
long Cudd_ReadKeys(DdManager* dd) { return long(dd->keys); }

long Cudd_ReadNodeCount(DdManager* dd) {
    dd->peakLive = std::max(dd->peakLive, liveNodes(dd));
    return long(nodeCount(dd));
}

long util_cpu_time() { return long(double(std::clock()) * 1000.0 / CLOCKS_PER_SEC); }

void Cudd_SetGcStress(DdManager* dd, int everyOperation, unsigned int everyNthNode) {
    dd->gcEveryOperation = everyOperation != 0;
    dd->gcEveryNthNode = everyNthNode;
    dd->gcCountdown = everyNthNode;
}

int cuddGarbageCollect(DdManager* dd, int clearCache) {
    const std::size_t freed = collectGarbage(dd);
    // The freed nodes are retired: a lookup in the computed table takes an
    // entry whose result was freed for a miss, and no other entry can match
    // a lookup while the freed nodes are not reused. Once they are many, the
    // entries that mention them are dropped and they are reused.
    if (!clearCache) {
        flushCache(dd);
        reuseRetired(dd);
    } else if (manyRetired(dd)) {
        judgeRetired(dd);
        if (manyRetired(dd)) {
            scrubCache(dd);
            reuseRetired(dd);
        }
    }
    return int(freed);
}

DdNode* cuddUniqueInter(DdManager* dd, int index, DdNode* T, DdNode* E) {
    return uniqueInter(dd, index, T, E, true);
}

DdNode* cuddUniqueConst(DdManager* dd, CUDD_VALUE_TYPE value) {
    if (std::isnan(value)) return invalidArgument(dd);
    if (value == 0.0) value = 0.0;  // one zero: -0.0 is stored as +0.0
    DdSubtable& t = dd->constants;
    const std::uint64_t key = valueBits(value);
    std::size_t pos = hash2(key, 0, t.shift);
    for (DdNode* n = t.buckets[pos]; n != nullptr; n = n->next) {
        if (valueBits(cuddV(n)) == key) return n;
    }
    if (t.keys >= t.buckets.size() * MAX_DENSITY) {
        resizeSubtable(t, 64 - t.shift + 1);
        pos = hash2(key, 0, t.shift);
    }
    DdNode* n = allocNode(dd);
    if (n == nullptr) return nullptr;
    n->index = CUDD_CONST_INDEX;
    n->ref = 0;
    n->payload.value = value;
    n->next = t.buckets[pos];
    t.buckets[pos] = n;
    ++t.keys;
    return n;
}

DdNode* cuddCacheLookup2(DdManager* dd, DD_CTFP op, DdNode* f, DdNode* g) {
    return cacheLookup(dd, reinterpret_cast<std::uintptr_t>(op), f, g, false);
}

void cuddCacheInsert2(DdManager* dd, DD_CTFP op, DdNode* f, DdNode* g, DdNode* data) {
    cacheInsert(dd, reinterpret_cast<std::uintptr_t>(op), f, g, data);
}

DdNode* cuddCacheLookup1(DdManager* dd, DD_CTFP1 op, DdNode* f) {
    return cacheLookup(dd, reinterpret_cast<std::uintptr_t>(op), f, f, false);
}

void cuddCacheInsert1(DdManager* dd, DD_CTFP1 op, DdNode* f, DdNode* data) {
    cacheInsert(dd, reinterpret_cast<std::uintptr_t>(op), f, f, data);
}

int cuddCheckPositiveCube(DdManager* dd, DdNode* cube) {
    for (;;) {
        if (Cudd_IsComplement(cube)) return 0;
        if (cuddIsConstant(cube)) return cube == dd->one ? 1 : 0;
        if (!isZeroLeaf(dd, cuddE(cube))) return 0;
        cube = cuddT(cube);
    }
}
