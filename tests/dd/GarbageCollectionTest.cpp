// Ordinary garbage collection, without forced collections: garbage is
// collected once it reaches a share of the live nodes, so the threshold
// follows them up and down, and the computed table grows only while its
// lookups hit. Every diagram kept must keep its function throughout.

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
    GarbageCollectionTest() : mgr(0, 0, 256, 1024, 0) {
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

    std::size_t threshold() const { return mgr.getManager()->gcThreshold; }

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

// The computed table grows with the unique table only while lookups hit
// often enough to pay for its memory: not for building unrelated
// functions, but for the images of a reachability analysis, which meet the
// same subproblems again and again.
TEST_F(GarbageCollectionTest, ComputedTableGrowsWhileLookupsHit) {
    DdManager* dd = mgr.getManager();
    const unsigned int slots = Cudd_ReadCacheSlots(dd);
    std::vector<BDD> kept;
    while (mgr.ReadGarbageCollections() < 2) kept.push_back(build(randomPairing()));
    EXPECT_LT(mgr.ReadCacheHits(), 0.3 * mgr.ReadCacheLookUps());
    EXPECT_EQ(Cudd_ReadCacheSlots(dd), slots);
    kept.clear();

    // A counter of 14 bits, s + 1 = t, in a manager of its own; its images
    // leave enough garbage for collections.
    constexpr int bits = 14;
    Cudd counting(0, 0, 256, 1024, 0);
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
    const unsigned int countingSlots = Cudd_ReadCacheSlots(counting.getManager());
    BDD reached = state;
    for (int step = 1; step < (1 << bits); ++step) {
        state = state.AndAbstract(trans, cube).SwapVariables(t, s);
        reached |= state;
    }
    EXPECT_TRUE(reached.IsOne());
    EXPECT_GT(counting.ReadGarbageCollections(), 0);
    EXPECT_GT(counting.ReadCacheHits(), 0.3 * counting.ReadCacheLookUps());
    EXPECT_GT(Cudd_ReadCacheSlots(counting.getManager()), countingSlots);
}

}  // namespace
