// Variable reordering on in-place swaps of adjacent levels: explicit
// permutations, sifting and group sifting within the variable group tree,
// automatic reordering and its hooks.

#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

#include <algorithm>
#include <cassert>
#include <deque>
#include <iterator>
#include <new>

using namespace dd_internal;

namespace {

constexpr double MAX_GROWTH = 1.2;  // a sifting direction stops beyond this factor
constexpr std::size_t MIN_NEXT_REORDERING = 4096;
constexpr std::size_t MOVE_AHEAD = 4;  // nodes between fetching data and using it
// A swap rebuilds the lower level when it has at most this many nodes per
// node that moves.
constexpr std::size_t REBUILD_SHARE = 4;
// Levels from this many nodes on miss the processor's caches: a swap then
// sizes and rebuilds them to save scans, rather than to save allocations.
constexpr std::size_t LARGE_LEVEL = 2048;
// Nodes retired during a reordering, as a share of the computed table,
// beyond which they are reused and the table is flushed at the end.
constexpr std::size_t RETIRED_BEFORE_REUSE = 32;

// The node (index, t, e) of a subtable, found or created from reserved
// storage.
DdNode* nodeIn(DdManager* dd, DdSubtable& sub, DdHalfWord index, DdNode* t, DdNode* e) {
    if (t == e) return t;
    if (Cudd_IsComplement(t)) return Cudd_Not(nodeIn(dd, sub, index, Cudd_Not(t), Cudd_Not(e)));
    if (DdNode* n = findNode(sub, t, e)) return found(dd, n);
    DdNode* const made = createNode(dd, sub, index, t, e);
    // Nodes freed by swaps are a chain through memory: fetch the next one
    // now rather than wait for it at the next node made.
    __builtin_prefetch(dd->freeList, 1);
    return made;
}

// The cofactors of a node of x with respect to x and the variable y below
// it: f11 for x = 1, y = 1 and so on.
struct Cofactors {
    DdNode *f11, *f10, *f01, *f00;

    Cofactors(DdNode* n, DdHalfWord y) {
        DdNode* t = cuddT(n);
        DdNode* e = cuddE(n);
        DdNode* er = Cudd_Regular(e);
        f11 = f10 = t;
        f01 = f00 = e;
        if (t->index == y) {
            f11 = cuddT(t);
            f10 = cuddE(t);
        }
        if (er->index == y) {
            f01 = Cudd_NotCond(cuddT(er), er != e);
            f00 = Cudd_NotCond(cuddE(er), er != e);
        }
    }
};

// A block of consecutive levels during one reordering: a group of the tree,
// a single variable, or variables that group sifting keeps together. The
// children of a block partition its levels and are the units that move
// inside it.
struct Block {
    int low = 0;
    int size = 0;
    bool fixed = false;
    bool dynamic = false;  // made by group sifting from free units
    bool merged = false;   // taken into a dynamic block
    MtrNode* source = nullptr;
    std::vector<Block*> children;
    // Neighbours among the units of the parent while group sifting merges
    // them.
    Block* prev = nullptr;
    Block* next = nullptr;

    int end() const { return low + size; }
    bool free() const { return source == nullptr; }
};

class Reorderer {
public:
    // Nodes that were dead before the reordering are freed along with
    // those that die on the way.
    explicit Reorderer(DdManager* dd) : dd_(dd), interaction_(dd) {
        dd_->reordering = true;
        dd_->peakLive = std::max(dd_->peakLive, liveNodes(dd_));
    }

    // Every node keeps its function, so the computed table stays valid as
    // long as the nodes freed on the way are retired rather than reused.
    // When they are many they are reused all the same, and the table is
    // flushed.
    ~Reorderer() {
        collectGarbage(dd_);
        if (reusing_ || manyRetired(dd_)) {
            flushCache(dd_);
            reuseRetired(dd_);
        }
        dd_->reordering = false;
        dd_->reordered = 1;
    }

    Reorderer(const Reorderer&) = delete;
    Reorderer& operator=(const Reorderer&) = delete;

    // Only the linked variables are swapped, on the top levels: they go
    // there in their order first, without swaps, and each moves up to its
    // level in turn. Every variable then takes its level, again without
    // swaps; the linked ones keep the order they reached, which is theirs
    // in the permutation unless memory ran out.
    bool shuffle(const int* permutation) {
        const std::size_t size = std::size_t(dd_->size);
        std::vector<int> linkedOrder, order;
        for (std::size_t level = 0; level < size; ++level) {
            const int v = dd_->invperm[level];
            (interaction_.linked(DdHalfWord(v)) ? linkedOrder : order).push_back(v);
        }
        bool ok = true;
        if (!linkedOrder.empty()) {
            order.insert(order.begin(), linkedOrder.begin(), linkedOrder.end());
            moveLevels(order.data());
            linkedOrder.clear();
            for (std::size_t level = 0; level < size; ++level) {
                if (interaction_.linked(DdHalfWord(permutation[level]))) linkedOrder.push_back(permutation[level]);
            }
            for (int level = 0; ok && level < int(linkedOrder.size()); ++level) {
                for (int l = dd_->perm[std::size_t(linkedOrder[std::size_t(level)])]; ok && l > level; --l) {
                    ok = swapLevels(l - 1);
                }
            }
        }
        std::size_t next = 0;
        for (std::size_t level = 0; level < size; ++level) {
            const int v = permutation[level];
            order[level] = interaction_.linked(DdHalfWord(v)) ? dd_->invperm[next++] : v;
        }
        moveLevels(order.data());
        return ok;
    }

    bool sift(Cudd_ReorderingType method) {
        Block* top = newBlock(0, dd_->size, false, nullptr);
        if (dd_->tree) place(top, {dd_->tree.get()});
        fill(top);
        if (!reorderBlock(top, method == CUDD_REORDER_GROUP_SIFT)) return false;
        writeBack(top);
        return true;
    }

private:
    // Puts variable order[l] on level l, the levels changing places as
    // they are, for an order that keeps every pair of interacting variables
    // as it is: swapping them one by one would change no node (and took
    // quadratic time for orders far from the present one).
    void moveLevels(const int* order) {
        const std::size_t size = std::size_t(dd_->size);
        if (std::equal(order, order + size, dd_->invperm.begin())) return;
        std::vector<DdSubtable> levels(std::make_move_iterator(dd_->subtables.begin()),
                                       std::make_move_iterator(dd_->subtables.begin() + dd_->size));
        for (std::size_t level = 0; level < size; ++level) {
            dd_->subtables[level] = std::move(levels[std::size_t(dd_->perm[std::size_t(order[level])])]);
        }
        for (std::size_t level = 0; level < size; ++level) {
            dd_->perm[std::size_t(order[level])] = int(level);
            dd_->invperm[level] = order[level];
        }
    }

    // Moves the levels [middle, last) above the levels [first, middle)
    // without swaps, when no variable of the one part interacts with one of
    // the other.
    void rotateLevels(int first, int middle, int last) {
        std::rotate(dd_->subtables.begin() + first, dd_->subtables.begin() + middle, dd_->subtables.begin() + last);
        std::rotate(dd_->invperm.begin() + first, dd_->invperm.begin() + middle, dd_->invperm.begin() + last);
        for (int level = first; level < last; ++level) dd_->perm[std::size_t(dd_->invperm[std::size_t(level)])] = level;
    }

    // Exchanges the variables on levels i and i + 1. Live nodes of the
    // upper variable x that test the lower variable y are rewritten in
    // place as y-nodes over new x-nodes, so every node keeps its function.
    // Dead nodes of x are freed on the way, and nodes of y that lose their
    // last parent at once; nodes that die further down stay until their
    // level is the upper one of a swap or the collection at the end. False
    // (with nothing changed) when memory runs out.
    bool swapLevels(int i) {
        const DdHalfWord x = DdHalfWord(dd_->invperm[i]);
        const DdHalfWord y = DdHalfWord(dd_->invperm[i + 1]);
        dd_->swapSteps += 1;
        if (!interaction_.test(x, y)) {
            // No live x-node has a y-child.
            exchangeLevels(i);
            return true;
        }
        DdSubtable& upper = dd_->subtables[i];
        DdSubtable& lower = dd_->subtables[std::size_t(i) + 1];
        // At most two new nodes per node of x.
        if (!reserve(2 * (upper.keys - upper.dead))) return false;
        // Room for a rebuild, should the moving nodes be enough for one.
        if (worthRebuilding(lower, upper.keys - upper.dead)) lower_.resize(lower.keys + 1);
        const std::size_t freed = sortUpper(upper, y);
        dd_->keys -= freed;
        dd_->dead -= freed;
        // When the rewritten nodes may leave many nodes of y without
        // parents, y's level is rebuilt from its nodes, taken out now while
        // its buckets are dense, rather than searched for each one that
        // dies and scanned later with its buckets mostly empty.
        rebuilding_ = worthRebuilding(lower, moving_.size());
        if (rebuilding_) takeNodes(lower, lower_.data());

        exchangeLevels(i);
        DdSubtable& ySub = dd_->subtables[i];
        DdSubtable& xSub = dd_->subtables[i + 1];
        // Small levels stay in the processor's caches: fetching ahead would
        // only cost the hashing.
        const bool farMemory = moving_.size() >= LARGE_LEVEL / 4;
        for (std::size_t k = 0; k < moving_.size(); ++k) {
            DdNode* n = moving_[k];
            // The rewriting waits on memory: fetch the children of the nodes
            // some steps ahead, then the buckets their new x-nodes hash to.
            if (k + 2 * MOVE_AHEAD < moving_.size()) {
                const DdNode* m = moving_[k + 2 * MOVE_AHEAD];
                __builtin_prefetch(m->payload.kids.T);
                __builtin_prefetch(Cudd_Regular(m->payload.kids.E));
            }
            if (k + MOVE_AHEAD < moving_.size() && farMemory) {
                prefetchBuckets(moving_[k + MOVE_AHEAD], y, xSub, ySub, !rebuilding_);
            }
            DdNode* t = cuddT(n);
            DdNode* er = Cudd_Regular(cuddE(n));
            const Cofactors f(n, y);
            DdNode* newT = nodeIn(dd_, xSub, x, f.f11, f.f01);
            cuddRef(newT);
            DdNode* newE = nodeIn(dd_, xSub, x, f.f10, f.f00);
            cuddRef(newE);
            n->index = y;
            n->payload.kids.T = newT;
            n->payload.kids.E = newE;
            releaseFormerChild(t, y, ySub);
            releaseFormerChild(er, y, ySub);
        }
        // The rewritten nodes join their level after the loop, which would
        // otherwise wait for each one's bucket. Most nodes of y usually die
        // in the loop: the buckets grow for the nodes left only.
        if (rebuilding_) {
            rebuildLower(ySub, y);
        } else {
            reserveSlots(ySub, ySub.keys + moving_.size());
        }
        putBack(ySub, moving_.data(), moving_.size());
        ySub.keys += moving_.size();
        return true;
    }

    // Puts back the nodes of y taken out before the rewriting that are
    // still y-nodes (the others were freed on the way; those dead before
    // stay, as they would in their buckets), into buckets sized for them
    // and the rewritten nodes.
    void rebuildLower(DdSubtable& ySub, DdHalfWord y) {
        DdNode** const nodes = lower_.data();
        const std::size_t count = ySub.keys;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < count; ++k) {
            DdNode* const n = nodes[k];
            nodes[kept] = n;
            kept += n->index == y;
        }
        ySub.keys = kept;
        setEmptyBuckets(ySub, log2Ceil(kept + moving_.size() + 1));
        putBack(ySub, nodes, kept);
    }

    // Takes the nodes of the upper level x of a swap out of their buckets:
    // dead nodes are freed, nodes with a child on the level of y go to
    // moving_, the others go back. Returns the nodes freed. The buckets of
    // a level follow its nodes down as well as up; a sparse level gets
    // fewer buckets, as the scan would otherwise pass many empty ones.
    //
    // Most of the time goes into waiting on memory, first for the nodes and
    // then for their children. The passes below take no decision on what
    // they load, so the processor fetches for many nodes at once instead of
    // guessing at each one and starting over when it guessed wrong.
    std::size_t sortUpper(DdSubtable& upper, DdHalfWord y) {
        // Memory first: nothing may fail once the nodes are out.
        moving_.resize(upper.keys + 1);
        stay_.resize(upper.keys + 1);
        scan_.resize(upper.keys + 1);
        DdNode** const nodes = scan_.data();
        takeNodes(upper, nodes);
        const std::size_t count = upper.keys;
        // Dead nodes stay at the front of scan_, the others go to moving_
        // or to stay_.
        std::size_t dead = 0, moving = 0, staying = 0;
        for (std::size_t k = 0; k < count; ++k) {
            DdNode* const n = nodes[k];
            const bool live = n->ref != 0;
            // The children of a dead node may have been freed (and reused):
            // what they hold is read but does not count.
            const bool below = (n->payload.kids.T->index == y) | (Cudd_Regular(n->payload.kids.E)->index == y);
            nodes[dead] = n;
            dead += !live;
            moving_[moving] = n;
            moving += live & below;
            stay_[staying] = n;
            staying += live & !below;
        }
        moving_.resize(moving);
        for (std::size_t k = 0; k < dead; ++k) release(nodes[k]);
        // The level keeps the staying nodes and gets the new x-nodes, as a
        // rule at least one for each rewritten node: room for them now
        // saves growing the buckets on the way.
        unsigned int k = log2Ceil(upper.buckets.size());
        if (const unsigned int fewer = sparseBucketBits(dd_, upper)) k = fewer;
        // New x-nodes: at most two per rewritten node.
        const std::size_t keys = staying + (moving >= LARGE_LEVEL / 2 ? 2 : 1) * moving;
        if (keys >= (std::size_t(1) << k)) k = log2Ceil(keys + 1);
        setEmptyBuckets(upper, k);
        putBack(upper, stay_.data(), staying);
        upper.keys = staying;
        upper.dead = 0;
        return dead;
    }

    // Moves every node of a subtable to nodes (room for its keys and one
    // more), first the heads of the chains, then the nodes after them, and
    // empties the buckets. Takes no decision on what it loads (see
    // sortUpper).
    static void takeNodes(DdSubtable& sub, DdNode** const nodes) {
        std::size_t count = 0;
        for (DdNode*& head : sub.buckets) {
            nodes[count] = head;
            count += head != nullptr;
            head = nullptr;
        }
        for (std::size_t k = 0; k < count; ++k) {
            DdNode* const following = nodes[k]->next;
            nodes[count] = following;
            count += following != nullptr;
        }
        assert(count == sub.keys);
    }

    // Gives a subtable whose nodes are out 2^k empty buckets; when memory
    // runs out, the emptied buckets serve, with longer chains.
    static void setEmptyBuckets(DdSubtable& sub, unsigned int k) {
        if (k == log2Ceil(sub.buckets.size())) return;
        try {
            std::vector<DdNode*>(std::size_t(1) << k, nullptr).swap(sub.buckets);
            sub.shift = 64 - k;
        } catch (const std::bad_alloc&) {
        }
    }

    // Whether a swap rebuilds the lower level rather than search it for
    // each node that dies: when the moving nodes may leave most of a level
    // that misses the caches without parents.
    static bool worthRebuilding(const DdSubtable& lower, std::size_t moving) {
        return lower.keys >= LARGE_LEVEL && REBUILD_SHARE * moving >= lower.keys;
    }

    static void putBack(DdSubtable& sub, DdNode* const* nodes, std::size_t count) {
        DdNode** const heads = sub.buckets.data();
        for (std::size_t k = 0; k < count; ++k) {
            DdNode* const n = nodes[k];
            const std::size_t pos = hash2(bits(n->payload.kids.T), bits(n->payload.kids.E), sub.shift);
            n->next = heads[pos];
            heads[pos] = n;
        }
    }

    // Fetches the buckets of the x-nodes that rewriting n will look up, and
    // those of its y-children that rewriting n may leave without parents.
    // Inlined by force: the compiler takes a function that only fetches for
    // one without effects and drops the call.
    __attribute__((always_inline)) static void prefetchBuckets(DdNode* n, DdHalfWord y, const DdSubtable& xSub,
                                                               const DdSubtable& ySub, bool yBuckets) {
        const Cofactors f(n, y);
        // Keys as nodeIn makes them: the then-child regular.
        const std::uintptr_t c1 = Cudd_IsComplement(f.f11) ? 1 : 0, c0 = Cudd_IsComplement(f.f10) ? 1 : 0;
        __builtin_prefetch(&xSub.buckets[hash2(bits(f.f11) ^ c1, bits(f.f01) ^ c1, xSub.shift)]);
        __builtin_prefetch(&xSub.buckets[hash2(bits(f.f10) ^ c0, bits(f.f00) ^ c0, xSub.shift)]);
        // A new x-node references the cofactors.
        for (DdNode* c : {f.f11, f.f10, f.f01, f.f00}) __builtin_prefetch(Cudd_Regular(c), 1);
        for (DdNode* c : {cuddT(n), Cudd_Regular(cuddE(n))}) {
            if (yBuckets && c->index == y && c->ref == 1) {
                __builtin_prefetch(&ySub.buckets[hash2(bits(cuddT(c)), bits(cuddE(c)), ySub.shift)]);
            }
        }
    }

    // Makes sure that n nodes can be allocated. Nodes freed on the way are
    // retired at first; once they are enough to pay for flushing the
    // computed table, they are reused, which keeps the nodes of the levels
    // being swapped in the processor's cache.
    bool reserve(std::size_t n) {
        if (!reusing_ && dd_->retiredNodes >= std::max<std::size_t>(1, dd_->cache.size() / RETIRED_BEFORE_REUSE)) {
            reuseRetired(dd_);
            reusing_ = true;
        }
        return reserveNodes(dd_, n);
    }

    void release(DdNode* n) {
        if (reusing_) {
            freeNode(dd_, n);
        } else {
            retireNode(dd_, n);
        }
    }

    void exchangeLevels(int i) {
        const int x = dd_->invperm[i];
        const int y = dd_->invperm[i + 1];
        std::swap(dd_->subtables[i], dd_->subtables[i + 1]);
        dd_->perm[x] = i + 1;
        dd_->perm[y] = i;
        dd_->invperm[i] = y;
        dd_->invperm[i + 1] = x;
    }

    // Drops the reference of a rewritten node on a former child (regular).
    // A y-node left without parents is freed at once (and taken out of its
    // level, unless the level is being rebuilt).
    void releaseFormerChild(DdNode* c, DdHalfWord y, DdSubtable& ySub) {
        if (c->index != y) {
            Cudd_RecursiveDeref(dd_, c);
            return;
        }
        if (c->ref == DD_MAXREF || --c->ref != 0) return;
        if (!rebuilding_) {
            DdNode** link = &ySub.buckets[hash2(bits(cuddT(c)), bits(cuddE(c)), ySub.shift)];
            while (*link != c) link = &(*link)->next;
            *link = c->next;
            --ySub.keys;
        }
        --dd_->keys;
        Cudd_RecursiveDeref(dd_, cuddT(c));
        Cudd_RecursiveDeref(dd_, cuddE(c));
        release(c);
    }

    // Whether the variables on levels l and l + 1 are symmetric in every
    // live function: each node of the upper variable has equal cofactors
    // for (1, 0) and (0, 1), and the lower variable is reached only
    // through it. The projection functions count only when something
    // beside the manager holds them.
    bool symmetric(int l) const {
        const DdNode* xVar = dd_->vars[std::size_t(dd_->invperm[l])];
        const DdHalfWord y = DdHalfWord(dd_->invperm[l + 1]);
        std::size_t arcs = 0;
        for (DdNode* head : dd_->subtables[l].buckets) {
            for (DdNode* n = head; n != nullptr; n = n->next) {
                if (n->ref == 0 || (n == xVar && n->ref == 1)) continue;
                DdNode* t = cuddT(n);
                DdNode* e = cuddE(n);
                DdNode* er = Cudd_Regular(e);
                DdNode* f10 = t->index == y ? cuddE(t) : t;
                DdNode* f01 = er->index == y ? Cudd_NotCond(cuddT(er), er != e) : e;
                if (f10 != f01) return false;
                arcs += (t->index == y ? 1 : 0) + (er->index == y ? 1 : 0);
            }
        }
        std::size_t refs = 0;
        for (DdNode* head : dd_->subtables[l + 1].buckets) {
            for (DdNode* n = head; n != nullptr; n = n->next) {
                if (n->ref == DD_MAXREF) return false;
                refs += n->ref;
            }
        }
        return refs == arcs + 1;
    }

    Block* newBlock(int low, int size, bool fixed, MtrNode* source) {
        blocks_.emplace_back();
        Block* b = &blocks_.back();
        b->low = low;
        b->size = size;
        b->fixed = fixed;
        b->source = source;
        return b;
    }

    // The groups among candidates that fit into the parent, in level order;
    // a group that does not fit gives way to its subgroups. Groups are
    // clipped to the existing levels.
    void place(Block* parent, std::vector<MtrNode*> candidates) {
        const long long n = dd_->size;
        auto range = [n](const MtrNode* m) {
            return std::make_pair((long long)m->low, std::min((long long)m->low + m->size, n));
        };
        auto byLevel = [&](const MtrNode* a, const MtrNode* b) {
            const auto ra = range(a), rb = range(b);
            return ra.first != rb.first ? ra.first < rb.first : ra.second > rb.second;
        };
        std::sort(candidates.begin(), candidates.end(), byLevel);
        long long cursor = parent->low;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            MtrNode* m = candidates[i];
            const auto r = range(m);
            if (r.second <= r.first) continue;
            if (r.first >= cursor && r.second <= parent->end()) {
                Block* b = newBlock(int(r.first), int(r.second - r.first), (m->flags & MTR_FIXED) != 0, m);
                std::vector<MtrNode*> sub;
                for (auto& c : m->children) sub.push_back(c.get());
                place(b, sub);
                parent->children.push_back(b);
                cursor = r.second;
            } else {
                for (auto& c : m->children) candidates.push_back(c.get());
                std::sort(candidates.begin() + long(i) + 1, candidates.end(), byLevel);
            }
        }
    }

    // Completes the children of the groups with their single free levels.
    void fill(Block* b) {
        std::vector<Block*> all;
        int l = b->low;
        for (Block* c : b->children) {
            for (; l < c->low; ++l) all.push_back(newBlock(l, 1, false, nullptr));
            fill(c);
            all.push_back(c);
            l = c->end();
        }
        for (; l < b->end(); ++l) all.push_back(newBlock(l, 1, false, nullptr));
        b->children = std::move(all);
    }

    static void shift(Block* b, int delta) {
        b->low += delta;
        for (Block* c : b->children) shift(c, delta);
    }

    // Whether a variable of block a interacts with one of block b.
    bool interact(const Block* a, const Block* b) const {
        for (int k = a->low; k < a->end(); ++k) {
            const DdHalfWord v = DdHalfWord(dd_->invperm[std::size_t(k)]);
            if (!interaction_.linked(v)) continue;
            for (int l = b->low; l < b->end(); ++l) {
                if (interaction_.test(v, DdHalfWord(dd_->invperm[std::size_t(l)]))) return true;
            }
        }
        return false;
    }

    // Whether some variable of block u is linked: sifting a unit without
    // one changes no node, and brings it back to where it was.
    bool linked(const Block* u) const {
        for (int l = u->low; l < u->end(); ++l) {
            if (interaction_.linked(DdHalfWord(dd_->invperm[std::size_t(l)]))) return true;
        }
        return false;
    }

    // Moves the lower of two adjacent blocks above the upper one; blocks
    // that do not interact change places without swaps.
    bool exchange(Block* upper, Block* lower) {
        const int p = upper->low, a = upper->size;
        if (interact(upper, lower)) {
            for (int k = 0; k < lower->size; ++k) {
                for (int l = p + a + k - 1; l >= p + k; --l) {
                    if (!swapLevels(l)) return false;
                }
            }
        } else {
            rotateLevels(p, p + a, lower->end());
        }
        shift(lower, -a);
        shift(upper, lower->size);
        return true;
    }

    static std::size_t position(const std::vector<Block*>& units, const Block* u) {
        return std::size_t(std::find(units.begin(), units.end(), u) - units.begin());
    }

    std::size_t liveAt(int level) const {
        const DdSubtable& sub = dd_->subtables[std::size_t(level)];
        return sub.keys - sub.dead;
    }

    // The live nodes of unit u beyond the projection functions, which stay.
    std::size_t excess(const Block* u) const {
        std::size_t n = 0;
        for (int l = u->low; l < u->end(); ++l) n += liveAt(l) - 1;
        return n;
    }

    // The nodes of unit u that moving unit m past it could remove. The
    // nodes of a variable v of u are the distinct subfunctions, under the
    // assignments to the variables above v, that depend on v; only the
    // variables of m that interact with v matter. When m moves up, v may
    // lose all but its projection function; when m moves down, each
    // subfunction left covers at most two per interacting variable of m
    // that leaves the variables above v.
    std::size_t removable(const Block* u, const Block* m, bool up) const {
        std::size_t n = 0;
        for (int l = u->low; l < u->end(); ++l) {
            const DdHalfWord v = DdHalfWord(dd_->invperm[l]);
            int shared = 0;
            for (int k = m->low; k < m->end(); ++k) {
                if (interaction_.test(v, DdHalfWord(dd_->invperm[k]))) ++shared;
            }
            if (shared == 0) continue;
            const std::size_t live = liveAt(l);
            if (up || shared >= 63) {
                n += live - 1;
            } else {
                const std::size_t cover = std::size_t(1) << shared;
                n += live - (live + cover - 1) / cover;
            }
        }
        return n;
    }

    // The nodes that the units beyond position j could lose when unit u
    // moves past them.
    std::size_t removableAhead(const std::vector<Block*>& units, std::size_t j, bool up) const {
        std::size_t n = 0;
        for (std::size_t k = up ? 0 : j + 1; k < (up ? j : units.size()); ++k) n += removable(units[k], units[j], up);
        return n;
    }

    // Moves the unit at position j through all positions of its parent and
    // leaves it where the fewest nodes are live: first towards the nearer
    // end, then back past its start towards the other end. A direction ends
    // where the diagrams grew beyond MAX_GROWTH times the best size. Moves
    // that cannot change the outcome are left out: a direction also ends
    // where the diagrams can no longer shrink below the best size (moving u
    // only changes the nodes of u and of the units it passes, and each
    // variable keeps its projection function), and the way back is not
    // taken when it would stop before its start, by the sizes seen on the
    // way out, or could not find a smaller size beyond it.
    bool siftUnit(std::vector<Block*>& units, std::size_t j) {
        const std::size_t last = units.size() - 1, start = j;
        Block* const u = units[j];
        const std::size_t startSize = liveNodes(dd_);
        std::size_t best = startSize, bestPos = j;
        auto move = [&](bool up) {
            const std::size_t a = up ? j - 1 : j;
            if (!exchange(units[a], units[a + 1])) return false;
            std::swap(units[a], units[a + 1]);
            j = up ? j - 1 : j + 1;
            return true;
        };
        auto pass = [&](bool up) {
            std::size_t ahead = removableAhead(units, j, up);
            while (up ? j > 0 : j < last) {
                if (liveNodes(dd_) >= best + excess(u) + ahead) break;
                ahead -= removable(units[up ? j - 1 : j + 1], u, up);
                if (!move(up)) return false;
                const std::size_t size = liveNodes(dd_);
                sizes_[j] = size;
                if (size < best) {
                    best = size;
                    bestPos = j;
                } else if (double(size) > MAX_GROWTH * double(best)) {
                    break;
                }
            }
            return true;
        };
        const bool upFirst = j < last - j;
        const std::size_t removableBack = excess(u) + removableAhead(units, j, !upFirst);
        sizes_.assign(units.size(), 0);
        sizes_[j] = startSize;
        if (!pass(upFirst)) return false;
        bool back = startSize < best + removableBack;
        for (std::size_t k = j; back && k != start;) {
            k = upFirst ? k + 1 : k - 1;
            if (double(sizes_[k]) > MAX_GROWTH * double(best)) back = false;
        }
        if (back && !pass(!upFirst)) return false;
        while (j != bestPos) {
            if (!move(j > bestPos)) return false;
        }
        return true;
    }

    // Group sifting keeps a free unit together with a free neighbour that
    // is symmetric to it. Returns the unit that u is now part of, or NULL
    // when u stays as it was.
    Block* aggregate(Block* u) {
        if (!u->free()) return nullptr;
        Block* m = u;
        if (m->next != nullptr && m->next->free() && symmetric(m->end() - 1)) m = merge(m, m->next);
        if (m->prev != nullptr && m->prev->free() && symmetric(m->low - 1)) m = merge(m->prev, m);
        return m == u ? nullptr : m;
    }

    // The unit of two neighbours a and b (a above), which takes their place
    // among the units. Its children are in no particular order: the larger
    // list takes the other's blocks, so that merging many units one by one
    // takes linear time.
    Block* merge(Block* a, Block* b) {
        Block* m = newBlock(a->low, a->size + b->size, true, nullptr);
        m->dynamic = true;
        auto take = [](Block* part) {
            part->merged = true;
            return part->dynamic ? std::move(part->children) : std::vector<Block*>{part};
        };
        std::vector<Block*> kept = take(a), added = take(b);
        if (kept.size() < added.size()) kept.swap(added);
        kept.insert(kept.end(), added.begin(), added.end());
        m->children = std::move(kept);
        m->prev = a->prev;
        m->next = b->next;
        if (m->prev != nullptr) m->prev->next = m;
        if (m->next != nullptr) m->next->prev = m;
        return m;
    }

    static void link(const std::vector<Block*>& units) {
        for (std::size_t k = 0; k < units.size(); ++k) {
            units[k]->prev = k > 0 ? units[k - 1] : nullptr;
            units[k]->next = k + 1 < units.size() ? units[k + 1] : nullptr;
        }
    }

    // Reorders inside the subgroups first, then sifts the units of b
    // (unless b keeps their order), largest first. Units without a linked
    // variable are not sifted, but group sifting merges them with their
    // neighbours all the same; merges update the list of neighbours, and
    // the vector of the units follows it when a unit is sifted.
    bool reorderBlock(Block* b, bool group) {
        for (Block* c : std::vector<Block*>(b->children)) {
            if (!c->children.empty() && !reorderBlock(c, group)) return false;
        }
        std::vector<Block*>& units = b->children;
        if (b->fixed || units.size() < 2) return true;
        std::vector<std::pair<std::size_t, Block*>> order;
        for (Block* u : units) {
            std::size_t nodes = 0;
            for (int l = u->low; l < u->end(); ++l) nodes += liveAt(l);
            order.emplace_back(nodes, u);
        }
        std::stable_sort(order.begin(), order.end(), [](const auto& p, const auto& q) { return p.first > q.first; });
        link(units);
        Block* first = units.front();
        bool merged = false;  // since the vector was last made from the list
        auto follow = [&] {
            units.clear();
            for (Block* u = first; u != nullptr; u = u->next) units.push_back(u);
            merged = false;
        };
        for (const auto& entry : order) {
            Block* u = entry.second;
            if (u->merged) continue;
            if (linked(u)) {
                if (merged) follow();
                if (!siftUnit(units, position(units, u))) return false;
                link(units);
                first = units.front();
            }
            if (!group) continue;
            if (Block* m = aggregate(u)) {
                merged = true;
                if (m->prev == nullptr) first = m;
            }
        }
        if (merged) follow();
        return true;
    }

    // The groups of the tree take the positions of their blocks.
    void writeBack(Block* b) {
        if (b->source != nullptr) treeShift(b->source, (long long)b->low - b->source->low);
        for (Block* c : b->children) writeBack(c);
    }

    DdManager* dd_;
    const InteractionMatrix interaction_;
    bool reusing_ = false;  // nodes freed are reused at once
    std::vector<DdNode*> moving_;
    std::vector<DdNode*> stay_;  // nodes of x that keep their level in a swap
    std::vector<DdNode*> scan_;  // nodes of x during a swap
    std::vector<DdNode*> lower_;  // nodes of y during a swap that rebuilds its level
    bool rebuilding_ = false;
    std::vector<std::size_t> sizes_;  // by position, while a unit is sifted
    std::deque<Block> blocks_;
};

// Runs a reordering; false when memory ran out (every swap is complete, so
// the order is then some order between the old and the new one).
template <typename Work>
bool run(DdManager* dd, Work work) {
    try {
        Reorderer r(dd);
        return work(r);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool validPermutation(const DdManager* dd, const int* permutation) {
    std::vector<bool> seen(std::size_t(dd->size), false);
    for (int i = 0; i < dd->size; ++i) {
        const int v = permutation[i];
        if (v < 0 || v >= dd->size || seen[std::size_t(v)]) return false;
        seen[std::size_t(v)] = true;
    }
    return true;
}

std::vector<DD_HFP>& hookList(DdManager* dd, Cudd_HookType where) {
    return where == CUDD_PRE_REORDERING_HOOK ? dd->preReorderingHooks : dd->postReorderingHooks;
}

void* asHookData(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

}  // namespace

namespace dd_internal {

int reorder(DdManager* dd, Cudd_ReorderingType method) {
    if (method == CUDD_REORDER_SAME) method = dd->autoMethod;
    if (method == CUDD_REORDER_NONE) return 1;
    if (method != CUDD_REORDER_SIFT && method != CUDD_REORDER_GROUP_SIFT) {
        dd->errorCode = CUDD_INVALID_ARG;
        return 0;
    }
    // Raised first, so that a cancelled reordering is not asked for again
    // at the next node.
    setNextReordering(dd, std::max(2 * nodeCount(dd), MIN_NEXT_REORDERING));
    const std::vector<DD_HFP>& pre = dd->preReorderingHooks;
    for (std::size_t i = 0; i < pre.size(); ++i) {
        if (pre[i](dd, "BDD", asHookData(std::uintptr_t(method))) == 0) return 0;
    }
    const long start = util_cpu_time();
    const bool ok = run(dd, [method](Reorderer& r) { return r.sift(method); });
    treeRefreshIndices(dd);
    ++dd->reorderings;
    setNextReordering(dd, std::max(2 * nodeCount(dd), MIN_NEXT_REORDERING));
    const std::vector<DD_HFP>& post = dd->postReorderingHooks;
    for (std::size_t i = 0; i < post.size(); ++i) post[i](dd, "BDD", asHookData(std::uintptr_t(start)));
    if (!ok) dd->errorCode = CUDD_MEMORY_OUT;
    return ok ? 1 : 0;
}

bool reorderingDue(DdManager* dd) {
    // The live nodes and the stored constants bound the count from above.
    const std::size_t bound = liveNodes(dd) + dd->constants.keys;
    if (bound < dd->nextDyn || bound < dd->dynCheckAt) return false;
    const std::size_t count = nodeCount(dd);
    if (count >= dd->nextDyn) return true;
    // The count rises with the bound, and otherwise only when projection
    // functions or constants that it leaves out now are taken into use. It
    // is taken again once the bound has grown by the missing nodes: on
    // time while those stay unused, late by at most their number if not.
    dd->dynCheckAt = bound + (dd->nextDyn - count);
    return false;
}

void setNextReordering(DdManager* dd, std::size_t next) {
    dd->nextDyn = next;
    dd->dynCheckAt = 0;
}

}  // namespace dd_internal

int Cudd_ShuffleHeap(DdManager* dd, int* permutation) {
    if (!validPermutation(dd, permutation)) {
        dd->errorCode = CUDD_INVALID_ARG;
        return 0;
    }
    const bool ok = run(dd, [permutation](Reorderer& r) { return r.shuffle(permutation); });
    // Groups keep their levels.
    treeRefreshIndices(dd);
    if (!ok) dd->errorCode = CUDD_MEMORY_OUT;
    return ok ? 1 : 0;
}

int Cudd_ReduceHeap(DdManager* dd, Cudd_ReorderingType heuristic, int minsize) {
    if (minsize > 0 && nodeCount(dd) < std::size_t(minsize)) return 1;
    return reorder(dd, heuristic);
}

void Cudd_AutodynEnable(DdManager* dd, Cudd_ReorderingType method) {
    if (method != CUDD_REORDER_SAME) {
        if (method != CUDD_REORDER_SIFT && method != CUDD_REORDER_GROUP_SIFT && method != CUDD_REORDER_NONE) {
            dd->errorCode = CUDD_INVALID_ARG;
            return;
        }
        dd->autoMethod = method;
    }
    dd->autoDyn = true;
}

void Cudd_AutodynDisable(DdManager* dd) { dd->autoDyn = false; }

int Cudd_ReorderingStatus(DdManager* dd, Cudd_ReorderingType* method) {
    if (method != nullptr) *method = dd->autoMethod;
    return dd->autoDyn ? 1 : 0;
}

unsigned int Cudd_ReadReorderings(DdManager* dd) { return dd->reorderings; }

double Cudd_ReadSwapSteps(DdManager* dd) { return dd->swapSteps; }

unsigned int Cudd_ReadNextReordering(DdManager* dd) { return unsigned(dd->nextDyn); }

void Cudd_SetNextReordering(DdManager* dd, unsigned int next) { setNextReordering(dd, next); }

int Cudd_AddHook(DdManager* dd, DD_HFP f, Cudd_HookType where) {
    std::vector<DD_HFP>& hooks = hookList(dd, where);
    if (std::find(hooks.begin(), hooks.end(), f) != hooks.end()) return 2;
    try {
        hooks.push_back(f);
    } catch (const std::bad_alloc&) {
        dd->errorCode = CUDD_MEMORY_OUT;
        return 0;
    }
    return 1;
}

int Cudd_RemoveHook(DdManager* dd, DD_HFP f, Cudd_HookType where) {
    std::vector<DD_HFP>& hooks = hookList(dd, where);
    const auto it = std::find(hooks.begin(), hooks.end(), f);
    if (it == hooks.end()) return 0;
    hooks.erase(it);
    return 1;
}

int Cudd_IsInHook(DdManager* dd, DD_HFP f, Cudd_HookType where) {
    const std::vector<DD_HFP>& hooks = hookList(dd, where);
    return std::find(hooks.begin(), hooks.end(), f) != hooks.end() ? 1 : 0;
}
