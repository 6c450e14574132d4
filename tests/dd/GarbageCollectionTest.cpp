// Ordinary garbage collection, without forced collections: the unique table
// reaches its threshold, the computed table grows, the threshold doubles
// while most nodes stay live and comes down again once most are garbage.
// Every diagram kept must keep its function throughout.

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

TEST_F(GarbageCollectionTest, ThresholdFollowsTheLiveNodes) {
    DdManager* dd = mgr.getManager();
    const std::size_t initial = threshold();
    const unsigned int cacheSlots = Cudd_ReadCacheSlots(dd);

    // Everything built stays live, so collections free little: the
    // threshold doubles.
    std::vector<BDD> kept;
    std::vector<Pairing> pairings;
    while (threshold() == initial && kept.size() < 5000) {
        pairings.push_back(randomPairing());
        kept.push_back(build(pairings.back()));
    }
    ASSERT_GT(threshold(), initial);
    EXPECT_GT(mgr.ReadGarbageCollections(), 0);
    EXPECT_GT(Cudd_ReadCacheSlots(dd), cacheSlots);
    EXPECT_GE(2 * Cudd_ReadKeys(dd), long(initial));
    expectKept(kept, pairings);
    const std::size_t doubled = threshold();

    // Most diagrams dropped: the next collection frees most nodes and
    // brings the threshold down, so garbage does not pile up to the old one.
    kept.resize(4);
    pairings.resize(4);
    const int collections = mgr.ReadGarbageCollections();
    for (int round = 0; round < 20000 && mgr.ReadGarbageCollections() == collections; ++round) {
        const Pairing p = randomPairing();
        ASSERT_EQ(evalBdd(build(p), 0xFFFFFFu), true);
    }
    ASSERT_GT(mgr.ReadGarbageCollections(), collections);
    EXPECT_LT(threshold(), doubled);
    EXPECT_LE(threshold(), std::max<std::size_t>(initial, 4 * std::size_t(Cudd_ReadKeys(dd))));
    expectKept(kept, pairings);
    // A function built anew meets the nodes that survived.
    EXPECT_EQ(build(pairings[0]), kept[0]);
}

}  // namespace
