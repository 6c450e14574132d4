// Random sequences of every operation on a pool of live diagrams, with
// automatic reordering due at almost every operation, explicit shuffles and
// sifting in between, and garbage collected at different rates. Each result
// is checked against its truth table, and every diagram of the pool must
// keep its function and its node.

#include "DdTestSupport.h"

#include <algorithm>
#include <functional>

using namespace ddtest;

namespace {

// Keeps eight Boolean and eight numeric diagrams, each next to the explicit table of its function
// and the address of its node. Operations work on the diagrams while the same operation is
// computed entry by entry on the tables, so the tables serve as a reference that reordering and
// garbage collection cannot touch. Results go back into the pool and become operands of later
// rounds.
class StressTest : public DdTest {
protected:
    static constexpr int kPool = 8;

    void SetUp() override {
        DdTest::SetUp();
        for (int i = 0; i < kPool; ++i) {
            setBdd(i, randomTable());
            setAdd(i, randomValues());
        }
    }

    void TearDown() override {
        // Each handle gives up its node reference through the manager, so the pool has to be
        // emptied before the base class tears down.
        bdds.clear();
        adds.clear();
        DdTest::TearDown();
    }

    void setBdd(int i, const Table& t) { storeBdd(i, bddOf(t), t); }
    void setAdd(int i, const Values& v) { storeAdd(i, addOf(v), v); }

    // Diagram, table and node address must change together, since expectPoolKept compares all
    // three for the same slot.
    void storeBdd(int i, const BDD& f, const Table& t) {
        bdds[i] = f;
        tables[i] = t;
        bddNodes[i] = f.getNode();
    }

    void storeAdd(int i, const ADD& f, const Values& v) {
        adds[i] = f;
        values[i] = v;
        addNodes[i] = f.getNode();
    }

    int pick() { return int(rng() % kPool); }

    // Reordering rewrites nodes in place, so a referenced diagram must keep both its function and
    // its address. Checking the table alone would miss a node that was replaced by an equivalent
    // one.
    void expectPoolKept() {
        for (int i = 0; i < kPool; ++i) {
            EXPECT_EQ(tableOf(bdds[i]), tables[i]);
            EXPECT_EQ(bdds[i].getNode(), bddNodes[i]);
            EXPECT_EQ(valuesOf(adds[i]), values[i]);
            EXPECT_EQ(adds[i].getNode(), addNodes[i]);
        }
    }

    // One random operation on pool members; the result replaces a member.
    void step() {
        // The four slots are drawn independently and may coincide: an operation can get the same
        // operand twice, or overwrite one of its own operands.
        const int a = pick(), b = pick(), c = pick(), to = pick();
        const Table ta = tables[a], tb = tables[b], tc = tables[c];
        const Values va = values[a], vb = values[b];
        // Bit masks over the variables: mask selects the ones to quantify or fix, signs gives the
        // values for fixing. A mask of 0 selects none and leaves the operand unchanged.
        const unsigned mask = rng() & (kSize - 1), signs = rng() & (kSize - 1);
        const BDD& f = bdds[a];
        const BDD& g = bdds[b];
        const BDD& h = bdds[c];
        const ADD& p = adds[a];
        const ADD& q = adds[b];
        // The operation has already run when this is called, so replacing slot "to" cannot disturb
        // its operands. A mismatch does not stop the run: the expected table is stored with the
        // wrong diagram, and later pool checks report it again until the slot is replaced.
        const auto bddResult = [&](const BDD& r, const std::function<bool(unsigned)>& truth) {
            const Table t = tabulate<Table>(truth);
            EXPECT_EQ(tableOf(r), t);
            storeBdd(to, r, t);
        };
        const auto addResult = [&](const ADD& r, const std::function<double(unsigned)>& truth) {
            const Values v = tabulate<Values>(truth);
            // Values are compared without tolerance, so even a rounding difference between diagram
            // and table fails.
            EXPECT_EQ(valuesOf(r), v);
            storeAdd(to, r, v);
        };
        std::vector<int> perm = randomPermutation();
        // Two disjoint triples cut from one permutation, so no variable occurs in both swap lists
        // or twice in one of them.
        const std::vector<int> xi(perm.begin(), perm.begin() + 3), yi(perm.begin() + 3, perm.begin() + 6);
        std::vector<BDD> xs, ys;
        std::vector<ADD> axs, ays;
        for (int i = 0; i < 3; ++i) {
            xs.push_back(x[xi[i]]);
            ys.push_back(x[yi[i]]);
            axs.push_back(ax[xi[i]]);
            ays.push_back(ax[yi[i]]);
        }

        switch (rng() % 22) {
            case 0:
                bddResult(f & g, [&](unsigned i) { return ta[i] && tb[i]; });
                break;
            case 1:
                bddResult(f | !g, [&](unsigned i) { return ta[i] || !tb[i]; });
                break;
            case 2:
                bddResult(f ^ g, [&](unsigned i) { return ta[i] != tb[i]; });
                break;
            case 3:
                bddResult(f.Ite(g, h), [&](unsigned i) { return ta[i] ? tb[i] : tc[i]; });
                break;
            case 4:
                bddResult(f.ExistAbstract(cubeOf(mask)), [&](unsigned i) { return anyOver(ta, i, mask); });
                break;
            case 5: {
                // "For all" is computed as "no assignment makes the negation true", which lets
                // anyOver serve both quantifiers.
                const Table na = tabulate<Table>([&](unsigned i) { return !ta[i]; });
                bddResult(f.UnivAbstract(cubeOf(mask)), [&](unsigned i) { return !anyOver(na, i, mask); });
                break;
            }
            case 6: {
                // The conjunction is formed first and quantified afterwards, as the reference for
                // the operation that does both in one pass.
                const Table both = tabulate<Table>([&](unsigned i) { return ta[i] && tb[i]; });
                bddResult(f.AndAbstract(g, cubeOf(mask)), [&](unsigned i) { return anyOver(both, i, mask); });
                break;
            }
            case 7:
                // Masked bits of the index are replaced by those of signs. With mask 0110, signs
                // 0011 and index 1101, the kept part is 1001 and the fixed part 0010, so entry
                // 1011 is read.
                bddResult(f.Cofactor(literalCube(mask, signs)),
                          [&](unsigned i) { return ta[(i & ~mask) | (signs & mask)]; });
                break;
            case 8:
                bddResult(f.Permute(perm.data()), [&](unsigned i) { return ta[permuted(i, perm)]; });
                break;
            case 9:
                bddResult(f.SwapVariables(xs, ys), [&](unsigned i) { return ta[swapped(i, xi, yi)]; });
                break;
            case 10:
                // The Boolean operand becomes a 0/1 diagram, so the product keeps the other
                // operand where it is 1 and gives 0 elsewhere.
                addResult(f.Add() * q, [&](unsigned i) { return ta[i] ? vb[i] : 0.0; });
                break;
            case 11:
                addResult(p + q, [&](unsigned i) { return va[i] + vb[i]; });
                break;
            case 12:
                addResult(p.Maximum(q) - p.Minimum(q), [&](unsigned i) {
                    return std::max(va[i], vb[i]) - std::min(va[i], vb[i]);
                });
                break;
            case 13:
                // Cmpl maps 0 to 1 and every other value to 0, hence the comparison with 0 in the
                // reference.
                addResult(f.Add().Ite(p, q.Cmpl()), [&](unsigned i) { return ta[i] ? va[i] : (vb[i] == 0 ? 1.0 : 0.0); });
                break;
            case 14:
                // True where the first operand is nonzero but not above 0.5 and the second is at
                // least 1. The plain threshold includes its bound, the strict one does not: 0.5
                // itself passes the negated test.
                bddResult(p.BddPattern() & q.BddThreshold(1) & !p.BddStrictThreshold(0.5),
                          [&](unsigned i) { return va[i] != 0 && vb[i] >= 1 && !(va[i] > 0.5); });
                break;
            case 15:
                addResult(p.ExistAbstract(addCubeOf(mask)), [&](unsigned i) { return sumOver(va, i, mask); });
                break;
            case 16:
                addResult(p.MaxAbstract(addCubeOf(mask)), [&](unsigned i) { return maxOver(va, i, mask); });
                break;
            case 17:
                addResult(p.Cofactor(literalCube(mask, signs).Add()),
                          [&](unsigned i) { return va[(i & ~mask) | (signs & mask)]; });
                break;
            case 18:
                addResult(p.Permute(perm.data()), [&](unsigned i) { return va[permuted(i, perm)]; });
                break;
            case 19:
                addResult(p.SwapVariables(axs, ays), [&](unsigned i) { return va[swapped(i, xi, yi)]; });
                break;
            case 20:
                // Fresh diagrams, built by many small operations.
                setBdd(to, randomTable());
                setAdd(to, randomValues());
                break;
            // Reached only for 21, about one step in 22. No pool member is replaced here, so the
            // whole pool is checked right after the explicit reordering.
            default:
                if (rng() % 2 == 0) {
                    mgr->ShuffleHeap(perm.data());
                } else {
                    mgr->ReduceHeap(rng() % 2 == 0 ? CUDD_REORDER_SIFT : CUDD_REORDER_GROUP_SIFT);
                }
                expectPoolKept();
        }
    }

    std::vector<BDD> bdds = std::vector<BDD>(kPool);
    std::vector<ADD> adds = std::vector<ADD>(kPool);
    std::vector<Table> tables = std::vector<Table>(kPool);
    std::vector<Values> values = std::vector<Values>(kPool);
    // Plain addresses that hold no reference; the handles in bdds and adds keep the nodes alive.
    std::vector<DdNode*> bddNodes = std::vector<DdNode*>(kPool), addNodes = std::vector<DdNode*>(kPool);
};

TEST_P(StressTest, RandomOperationsUnderAutomaticReordering) {
    // Groups for group sifting to respect, one of them fixed.
    mgr->MakeTreeNode(0, 3, MTR_DEFAULT);
    // Covers variables 5 and 6. Sifting may move the pair as a block but must not change the order
    // inside it.
    mgr->MakeTreeNode(5, 2, MTR_FIXED);
    for (int round = 0; round < 250; ++round) {
        SCOPED_TRACE(round);
        mgr->AutodynEnable(round % 3 == 0 ? CUDD_REORDER_GROUP_SIFT : CUDD_REORDER_SIFT);
        // Due after a few new nodes: most operations are interrupted.
        mgr->SetNextReordering(unsigned(mgr->ReadNodeCount()) + 1 + rng() % 20);
        step();
        if (round % 25 == 0) expectPoolKept();
    }
    // The closing checks then run without a reordering coming in between.
    mgr->AutodynDisable();
    expectPoolKept();
    // Guards against a run that passes without stress. Explicit reorderings account for only about
    // 11 of the 250 rounds, so the bulk must have been triggered automatically.
    EXPECT_GT(mgr->ReadReorderings(), 50u);
    // The node count stays exact through all of it.
    expectNodeCountOf(bdds, adds);
}

INSTANTIATE_TEST_SUITE_P(Gc, StressTest, testing::Values(GcMode::Normal, GcMode::EveryOperation, GcMode::EveryFewNodes),
                         gcModeName);

}  // namespace
