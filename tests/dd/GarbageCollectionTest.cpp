// Ordinary garbage collection, without forced collections: garbage is
// collected once it reaches a share of the live nodes, so the threshold
// follows them up and down, or the computed table's size while the computed
// table keeps asking for dead results; the computed table grows where a
// larger one saves work, within its limits. Every diagram kept must keep
// its function throughout.

#include "DdTestSupport.h"

#include <cstdint>

using namespace ddtest;

namespace {

constexpr int kBits = 24;
constexpr int kPairs = kBits / 2;

// Disjunction of the conjunctions of kPairs disjoint pairs of variables: an
// element (a, b) of the pairing. With the pairs spread over the order its
// diagram has hundreds to thousands of nodes.
using Pairing = std::vector<std::pair<int, int>>;

bool holds(const Pairing& pairing, std::uint32_t assignment) {
    for (const auto& p : pairing) {
        if (((assignment >> p.first) & 1) != 0 && ((assignment >> p.second) & 1) != 0) return true;
    }
    return false;
}

class GarbageCollectionTest : public testing::Test {
protected:
    explicit GarbageCollectionTest(unsigned int cacheSlots = 1024) : mgr(0, 0, 256, cacheSlots, 0) {
        for (int i = 0; i < kBits; ++i) x.push_back(mgr.bddVar(i));
    }

    Pairing randomPairing() {
        std::vector<int> order(kBits);
        for (int i = 0; i < kBits; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        Pairing pairing;
        for (int i = 0; i < kPairs; ++i) pairing.emplace_back(order[2 * i], order[2 * i + 1]);
        return pairing;
    }

    BDD build(const Pairing& pairing) const {
        BDD f = mgr.bddZero();
        for (const auto& p : pairing) f |= x[p.first] & x[p.second];
        return f;
    }

    // The diagrams against their pairings: at every assignment of the
    // variables of the first pairs and at random ones.
    void expectKept(const std::vector<BDD>& fs, const std::vector<Pairing>& pairings) {
        for (std::size_t i = 0; i < fs.size(); ++i) {
            for (std::uint32_t a = 0; a < 256; ++a) {
                const std::uint32_t random = std::uint32_t(rng()) & ((1u << kBits) - 1);
                ASSERT_EQ(evalBdd(fs[i], a), holds(pairings[i], a));
                ASSERT_EQ(evalBdd(fs[i], random), holds(pairings[i], random));
            }
        }
    }

    // A cycle of products of kept diagrams, asked for again and again: each
    // product takes thousands of lookups, and the results of the cycle fit
    // in a computed table of 2^14 slots, but not in one of 2^10. Returns
    // the lookups of the last cycle; every product is checked.
    double productCycles(std::size_t products, int cycles) {
        std::vector<Pairing> pairings;
        std::vector<BDD> kept;
        for (std::size_t i = 0; i < products; ++i) {
            pairings.push_back(randomPairing());
            kept.push_back(build(pairings.back()));
        }
        double lookups = 0;
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const double before = mgr.ReadCacheLookUps();
            for (std::size_t i = 0; i < products; ++i) {
                const std::size_t j = (i + 1) % products;
                const BDD product = kept[i] ^ kept[j];
                const std::uint32_t a = std::uint32_t(rng()) & ((1u << kBits) - 1);
                EXPECT_EQ(evalBdd(product, a), holds(pairings[i], a) != holds(pairings[j], a));
            }
            lookups = mgr.ReadCacheLookUps() - before;
        }
        return lookups;
    }

    // Garbage that nothing asks for again: a random path made node by node,
    // which takes no lookup in the computed table, and dropped.
    void dropPath() {
        DdManager* dd = mgr.getManager();
        DdNode* f = Cudd_ReadOne(dd);
        Cudd_Ref(f);
        for (int v = kBits; v-- > 0;) {
            DdNode* const other = (rng() & 1) != 0 ? Cudd_ReadOne(dd) : Cudd_ReadLogicZero(dd);
            DdNode* g = cuddUniqueInter(dd, v, f, other);
            ASSERT_NE(g, nullptr);
            Cudd_Ref(g);
            Cudd_RecursiveDeref(dd, f);
            f = g;
        }
        Cudd_RecursiveDeref(dd, f);
    }

    std::size_t threshold() const { return mgr.getManager()->gcThreshold; }

    // The garbage allowed before the next collection, right after one.
    std::size_t allowanceAfterCollection() const {
        mgr.GarbageCollect();
        return threshold() - std::size_t(Cudd_ReadKeys(mgr.getManager()));
    }

    Cudd mgr;
    std::vector<BDD> x;
    std::mt19937 rng{2024};
};

// The first collection comes at 2^16 stored nodes; later ones once garbage
// reaches 2^15 nodes or a tenth of the live ones, whichever is more.
constexpr std::size_t kFirstCollection = std::size_t(1) << 16;
std::size_t allowance(std::size_t live) { return std::max<std::size_t>(std::size_t(1) << 15, live / 10); }

TEST_F(GarbageCollectionTest, StoredNodesStayCloseToTheLiveOnes) {
    DdManager* dd = mgr.getManager();
    const std::size_t initial = threshold();

    // Everything built stays live: collections free little and the
    // threshold rises with the live nodes.
    std::vector<BDD> kept;
    std::vector<Pairing> pairings;
    while (mgr.ReadGarbageCollections() < 4 && kept.size() < 5000) {
        pairings.push_back(randomPairing());
        kept.push_back(build(pairings.back()));
    }
    ASSERT_GE(mgr.ReadGarbageCollections(), 4);
    EXPECT_GT(threshold(), initial);
    expectKept(kept, pairings);
    // Garbage never reached more than the allowance over the live nodes.
    const std::size_t peakLive = std::size_t(mgr.ReadPeakLiveNodeCount());
    EXPECT_EQ(initial, kFirstCollection);
    EXPECT_LE(std::size_t(mgr.ReadPeakNodeCount()), std::max(kFirstCollection, peakLive + allowance(peakLive)));
    const std::size_t raised = threshold();

    // Most diagrams dropped: the next collection frees most nodes and
    // brings the threshold down to the nodes left and their allowance.
    kept.resize(4);
    pairings.resize(4);
    const int collections = mgr.ReadGarbageCollections();
    for (int round = 0; round < 20000 && mgr.ReadGarbageCollections() == collections; ++round) {
        const Pairing p = randomPairing();
        ASSERT_EQ(evalBdd(build(p), 0xFFFFFFu), true);
    }
    ASSERT_GT(mgr.ReadGarbageCollections(), collections);
    EXPECT_LT(threshold(), raised);
    EXPECT_LE(threshold(), std::size_t(Cudd_ReadKeys(dd)) + allowance(std::size_t(Cudd_ReadKeys(dd))));
    expectKept(kept, pairings);
    // A function built anew meets the nodes that survived.
    EXPECT_EQ(build(pairings[0]), kept[0]);
}

// Collections that find most stored nodes dead, among fewer and more than
// 2^16 stored nodes: the nodes left keep their functions and stay findable,
// so that building a kept function again meets its nodes, and the stored
// nodes come down to the live ones.
TEST_F(GarbageCollectionTest, CollectionsThatFreeMostNodesKeepTheRestFindable) {
    DdManager* dd = mgr.getManager();
    for (const std::size_t stored : {std::size_t(20000), std::size_t(1) << 17}) {
        SCOPED_TRACE(stored);
        std::vector<BDD> kept;
        std::vector<Pairing> pairings;
        while (std::size_t(Cudd_ReadKeys(dd)) < stored) {
            pairings.push_back(randomPairing());
            kept.push_back(build(pairings.back()));
        }
        kept.resize(3);
        pairings.resize(3);
        const long live = mgr.ReadNodeCount();
        ASSERT_GT(std::size_t(Cudd_ReadKeys(dd)), std::size_t(2 * live));
        EXPECT_GT(mgr.GarbageCollect(), 0);
        EXPECT_EQ(Cudd_ReadKeys(dd), live);
        expectKept(kept, pairings);
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(build(pairings[i]), kept[i]);
        // Nodes made after the collection meet the ones left too.
        const Pairing fresh = randomPairing();
        const BDD f = build(fresh);
        expectKept({f, build(fresh)}, {fresh, fresh});
        EXPECT_EQ(build(fresh), f);
    }
}

// A subtable that grew for thousands of nodes gives its buckets back once
// most of them have died, so that later collections need not clear them
// all; the nodes left keep their functions and stay findable, and the
// subtable grows again for new nodes.
TEST_F(GarbageCollectionTest, SubtablesGiveBackTheBucketsOfDeadNodes) {
    DdManager* dd = mgr.getManager();
    const ADD x0 = mgr.addVar(0);
    const DdSubtable& sub = dd->subtables[std::size_t(dd->perm[0])];
    const std::size_t initial = sub.buckets.size();
    for (const int made : {5000, 60000}) {
        SCOPED_TRACE(made);
        std::vector<ADD> scaled;
        for (int i = 0; i < made; ++i) scaled.push_back(x0 * mgr.constant(i + 0.5));
        ASSERT_GE(sub.buckets.size(), std::size_t(made) / 2);
        std::vector<DdNode*> nodes;
        scaled.resize(3);
        for (const ADD& f : scaled) nodes.push_back(f.getNode());
        EXPECT_GT(mgr.GarbageCollect(), 0);
        EXPECT_EQ(sub.buckets.size(), initial);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ((x0 * mgr.constant(i + 0.5)).getNode(), nodes[std::size_t(i)]);
            EXPECT_EQ(Cudd_V(Cudd_T(scaled[std::size_t(i)].getNode())), i + 0.5);
        }
        std::vector<ADD> again;
        for (int i = 0; i < made; ++i) again.push_back(x0 * mgr.constant(i + 0.25));
        for (int i = 0; i < made; i += 97) EXPECT_EQ(x0 * mgr.constant(i + 0.25), again[std::size_t(i)]);
    }
}

// A computed table larger than the least garbage allowed.
class KeptGarbageTest : public GarbageCollectionTest {
protected:
    KeptGarbageTest() : GarbageCollectionTest(1u << 17) {}
};

// Products of kept diagrams dropped and built again over and over: at
// first collections free their nodes and the computed table's results with
// them; then garbage is kept, and a whole cycle of products fits in it, so
// they are revived instead of built anew. Once the garbage is no longer
// asked for, it is let go at the share of the live nodes again.
TEST_F(KeptGarbageTest, GarbageIsKeptWhileTheComputedTableAsksForIt) {
    DdManager* dd = mgr.getManager();
    std::vector<BDD> kept;
    std::vector<Pairing> pairings;
    for (int i = 0; i < 20; ++i) {
        pairings.push_back(randomPairing());
        kept.push_back(build(pairings.back()));
    }
    std::size_t round = 0;
    const auto products = [&](std::size_t rounds) {
        for (const std::size_t end = round + rounds; round < end; ++round) {
            const std::size_t i = round % kept.size(), j = (round + 1) % kept.size();
            const std::uint32_t a = std::uint32_t(rng()) & ((1u << kBits) - 1);
            ASSERT_EQ(evalBdd(kept[i] ^ kept[j], a), holds(pairings[i], a) != holds(pairings[j], a));
        }
    };
    products(20 * kept.size());
    ASSERT_GE(mgr.ReadGarbageCollections(), 2);
    // A cycle leaves more garbage than the share of the live nodes.
    const std::size_t live = std::size_t(Cudd_ReadKeys(dd)) - dd->dead;
    const int collections = mgr.ReadGarbageCollections();
    products(kept.size());
    ASSERT_GT(std::size_t(Cudd_ReadKeys(dd)), live + allowance(live));
    products(20 * kept.size());
    EXPECT_EQ(mgr.ReadGarbageCollections(), collections);
    const std::size_t slots = Cudd_ReadCacheSlots(dd);
    EXPECT_LE(std::size_t(mgr.ReadPeakNodeCount()), std::size_t(mgr.ReadPeakLiveNodeCount()) + slots);

    for (int i = 0; mgr.ReadGarbageCollections() < collections + 2; ++i) {
        ASSERT_LT(i, 100000);
        dropPath();
    }
    EXPECT_EQ(allowanceAfterCollection(), allowance(std::size_t(Cudd_ReadKeys(dd))));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        for (std::uint32_t a = 0; a < 256; ++a) ASSERT_EQ(evalBdd(kept[i], a), holds(pairings[i], a));
    }
}

// A computed table that holds more entries than the tests free nodes, so
// that freed nodes stay retired until the end of a test.
class RemadeResultTest : public GarbageCollectionTest {
protected:
    RemadeResultTest() : GarbageCollectionTest(1u << 16) {}
};

// The result of an operation freed by a collection is made again from the
// freed nodes when the operation is asked for again: one lookup, as when
// the result lives, and the same function, also when the order has been
// reversed meanwhile.
TEST_F(RemadeResultTest, FreedResultsAreMadeAgainFromTheFreedNodes) {
    DdManager* dd = mgr.getManager();
    std::vector<int> reversed(kBits);
    for (int i = 0; i < kBits; ++i) reversed[std::size_t(i)] = kBits - 1 - i;
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse);
        const Pairing p = randomPairing(), q = randomPairing();
        const BDD f = build(p), g = build(q);
        double lookupsWhileLive = 0;
        {
            const BDD h = f ^ g;
            ASSERT_GT(h.nodeCount(), 100);
            const double before = mgr.ReadCacheLookUps();
            EXPECT_EQ(f ^ g, h);
            lookupsWhileLive = mgr.ReadCacheLookUps() - before;
        }
        const long live = mgr.ReadNodeCount();
        EXPECT_GT(mgr.GarbageCollect(), 0);
        ASSERT_EQ(Cudd_ReadKeys(dd), live);
        if (reverse) {
            mgr.ShuffleHeap(reversed.data());
            ASSERT_EQ(Cudd_ReadPerm(dd, 0), kBits - 1);
        }
        const double before = mgr.ReadCacheLookUps();
        const BDD h = f ^ g;
        if (!reverse) {
            EXPECT_EQ(mgr.ReadCacheLookUps() - before, lookupsWhileLive);
        }
        EXPECT_EQ(h, (f & ~g) | (~f & g));
        for (std::uint32_t a = 0; a < 4096; ++a) {
            const std::uint32_t random = std::uint32_t(rng()) & ((1u << kBits) - 1);
            ASSERT_EQ(evalBdd(h, random), holds(p, random) != holds(q, random));
        }
    }
}

class RetiredNodesTest : public GarbageCollectionTest {
protected:
    RetiredNodesTest() : GarbageCollectionTest(1u << 12) {}
};

// A product dropped and asked for again between collections that free it:
// while few freed nodes are kept, reusing them drops the product from the
// computed table and it is computed afresh after most collections; once
// that is seen to cost, more freed nodes are kept, so that the product is
// made again from them instead, within four times the most nodes stored.
TEST_F(RetiredNodesTest, MoreFreedNodesAreKeptWhileComputingTheirResultsAgainCosts) {
    DdManager* dd = mgr.getManager();
    const Pairing p = randomPairing(), q = randomPairing();
    const BDD f = build(p), g = build(q);
    std::vector<int> computed;  // rounds that computed the product afresh
    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        const double before = mgr.ReadCacheLookUps();
        {
            const BDD product = f ^ g;
            ASSERT_GT(product.nodeCount(), 1000);
            const std::uint32_t a = std::uint32_t(rng()) & ((1u << kBits) - 1);
            ASSERT_EQ(evalBdd(product, a), holds(p, a) != holds(q, a));
        }
        if (mgr.ReadCacheLookUps() - before > 100) computed.push_back(round);
        for (int i = 0; i < 1000; ++i) dropPath();
        ASSERT_LE(dd->retiredNodes, 5 * std::size_t(mgr.ReadPeakNodeCount()));
    }
    ASSERT_GE(mgr.ReadGarbageCollections(), 10);
    const auto late = std::count_if(computed.begin(), computed.end(), [](int round) { return round >= rounds / 2; });
    EXPECT_GE(computed.size(), 4u);
    EXPECT_LE(late, 3);
    EXPECT_LE(dd->retiredAllowance, 4 * std::size_t(mgr.ReadPeakNodeCount()));
}

// A freed result whose variable a reordering has moved below its children
// cannot be made again from the freed nodes as it was: the operation
// computes it afresh, with the lower variable on top.
TEST(RemadeResultAfterReorderingTest, AVariableMovedBelowItsChildIsNotRemade) {
    Cudd mgr(0, 0, 256, 1u << 12, 0);
    const BDD a = mgr.bddVar(0), b = mgr.bddVar(1), c = mgr.bddVar(2);
    const BDD f = b | c;
    { const BDD freed = a & f; }
    EXPECT_GT(mgr.GarbageCollect(), 0);
    int bcFirst[] = {1, 2, 0};  // by level
    mgr.ShuffleHeap(bcFirst);
    ASSERT_EQ(Cudd_ReadPerm(mgr.getManager(), 0), 2);
    const BDD h = a & f;
    EXPECT_EQ(h.NodeReadIndex(), 1u);
    for (unsigned int v = 0; v < 8; ++v) EXPECT_EQ(evalBdd(h, v), (v & 1) != 0 && (v & 6) != 0) << v;
}

struct CacheLimitCase {
    const char* name;
    unsigned int hardLimit;  // 0: the default
    bool grows;
};

class ComputedTableGrowthTest : public GarbageCollectionTest, public testing::WithParamInterface<CacheLimitCase> {};

// The table of 2^10 slots grows where the cycle's lookups fall to a few
// once it is large enough, but never beyond its hard limit, never beyond
// what the nodes stored allow, and never below the slots it was made with.
TEST_P(ComputedTableGrowthTest, GrowsWhereALargerTablePaysWithinItsLimits) {
    const CacheLimitCase& c = GetParam();
    DdManager* dd = mgr.getManager();
    ASSERT_EQ(Cudd_ReadCacheSlots(dd), 1024u);
    mgr.SetMaxCacheHard(c.hardLimit);
    EXPECT_EQ(mgr.ReadMaxCacheHard(), c.hardLimit == 0 ? 1u << 22 : c.hardLimit);
    const double last = productCycles(5, 32);
    const unsigned int slots = Cudd_ReadCacheSlots(dd);
    EXPECT_GE(slots, 1024u);
    EXPECT_LE(slots, std::max(1024u, mgr.ReadMaxCacheHard()));
    EXPECT_LE(double(slots), 16.0 * double(mgr.ReadPeakNodeCount()));
    if (c.grows) {
        EXPECT_GT(slots, 1024u);
    } else {
        EXPECT_EQ(slots, 1024u);
    }
    if (c.grows && c.hardLimit == 0) {
        EXPECT_LT(last, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, ComputedTableGrowthTest,
                         testing::Values(CacheLimitCase{"Default", 0, true}, CacheLimitCase{"Above", 1u << 13, true},
                                         CacheLimitCase{"BelowTheStart", 256, false}),
                         [](const testing::TestParamInfo<CacheLimitCase>& info) { return info.param.name; });

// Lookups that a larger table would not save do not make the table grow:
// neither building unrelated functions nor the images of a reachability
// analysis, whose lookups hit often but would not hit more in a larger
// table. Setting the limit to 0 restores the default.
TEST_F(GarbageCollectionTest, ComputedTableDoesNotGrowWhereItWouldNotPay) {
    DdManager* dd = mgr.getManager();
    const unsigned int slots = Cudd_ReadCacheSlots(dd);
    std::vector<BDD> kept;
    while (mgr.ReadGarbageCollections() < 2) kept.push_back(build(randomPairing()));
    EXPECT_EQ(Cudd_ReadCacheSlots(dd), slots);
    kept.clear();

    // A counter of 14 bits, s + 1 = t, in a manager of its own; its images
    // leave enough garbage for collections.
    constexpr int bits = 14;
    Cudd counting(0, 0, 256, 1024, 0);
    counting.SetMaxCacheHard(1u << 16);
    counting.SetMaxCacheHard(0);
    EXPECT_EQ(counting.ReadMaxCacheHard(), 1u << 22);
    std::vector<BDD> s, t;
    BDD trans = counting.bddOne(), carry = counting.bddOne(), cube = counting.bddOne(), state = counting.bddOne();
    for (int i = 0; i < bits; ++i) {
        s.push_back(counting.bddVar(2 * i));
        t.push_back(counting.bddVar(2 * i + 1));
        trans &= t[i].Xnor(s[i] ^ carry);
        carry &= s[i];
        cube &= s[i];
        state &= !s[i];
    }
    BDD reached = state;
    for (int step = 1; step < (1 << bits); ++step) {
        state = state.AndAbstract(trans, cube).SwapVariables(t, s);
        reached |= state;
    }
    EXPECT_TRUE(reached.IsOne());
    EXPECT_GT(counting.ReadGarbageCollections(), 0);
    EXPECT_GT(counting.ReadCacheHits(), 0.3 * counting.ReadCacheLookUps());
    EXPECT_EQ(Cudd_ReadCacheSlots(counting.getManager()), 1024u);
}

}  // namespace
