// Variable order: inserted levels, explicit permutations, sifting and group
// sifting within the group tree, automatic reordering and its hooks. Every
// case checks that live diagrams keep their functions (truth tables) and
// their nodes.

#include "DdTestSupport.h"
#include "dd/DdRaw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <numeric>
#include <set>
#include <string>

using namespace ddtest;

namespace {

class ReorderTest : public DdTest {
protected:
    // Diagrams kept alive with their tables and nodes.
    void keep(const BDD& f) {
        bdds.push_back(f);
        tables.push_back(tableOf(f));
        bddNodes.push_back(f.getNode());
    }

    void keep(const ADD& f) {
        adds.push_back(f);
        values.push_back(valuesOf(f));
        addNodes.push_back(f.getNode());
    }

    void makeDiagrams(int count) {
        for (int i = 0; i < count; ++i) {
            keep(bddOf(randomTable()));
            keep(addOf(randomValues()));
        }
    }

    void forgetDiagrams() {
        bdds.clear();
        adds.clear();
        tables.clear();
        values.clear();
        bddNodes.clear();
        addNodes.clear();
    }

    // The diagrams still compute their functions from the same nodes.
    void expectDiagramsKept() {
        for (std::size_t i = 0; i < bdds.size(); ++i) {
            EXPECT_EQ(tableOf(bdds[i]), tables[i]);
            EXPECT_EQ(bdds[i].getNode(), bddNodes[i]);
        }
        for (std::size_t i = 0; i < adds.size(); ++i) {
            EXPECT_EQ(valuesOf(adds[i]), values[i]);
            EXPECT_EQ(adds[i].getNode(), addNodes[i]);
        }
    }

    // The order as the list of indices from the top level down.
    std::vector<int> order() const {
        std::vector<int> o;
        for (int l = 0; l < mgr->ReadSize(); ++l) o.push_back(mgr->ReadInvPerm(l));
        return o;
    }

    void expectConsistentOrder() {
        for (int i = 0; i < mgr->ReadSize(); ++i) EXPECT_EQ(mgr->ReadInvPerm(mgr->ReadPerm(i)), i);
    }

    // x_i y_i summed over the pairs (x[i], x[i + pairs]): with every x above
    // every y its diagram grows exponentially.
    BDD pairsFunction(int pairs) {
        BDD f = mgr->bddZero();
        for (int i = 0; i < pairs; ++i) f |= x[i] & x[i + pairs];
        return f;
    }

    void TearDown() override {
        forgetDiagrams();
        DdTest::TearDown();
    }

    std::vector<BDD> bdds;
    std::vector<ADD> adds;
    std::vector<Table> tables;
    std::vector<Values> values;
    std::vector<DdNode*> bddNodes, addNodes;
};

TEST_P(ReorderTest, ShuffleToRandomPermutationsKeepsDiagrams) {
    makeDiagrams(6);
    for (int round = 0; round < 6; ++round) {
        std::vector<int> p = randomPermutation();
        mgr->ShuffleHeap(p.data());
        EXPECT_EQ(order(), p);
        expectConsistentOrder();
        expectDiagramsKept();
        // Operations work in the new order and meet the stored nodes.
        const Table both = tabulate<Table>([&](unsigned a) { return tables[0][a] && tables[1][a]; });
        EXPECT_EQ(tableOf(bdds[0] & bdds[1]), both);
        EXPECT_EQ(bddOf(tables[2]), bdds[2]);
        EXPECT_EQ(addOf(values[0]), adds[0]);
        EXPECT_EQ(valuesOf(adds[0] + adds[1]), tabulate<Values>([&](unsigned a) { return values[0][a] + values[1][a]; }));
        EXPECT_EQ(Cudd_ReadReorderings(mgr->getManager()), 0u);
    }
    std::vector<int> identity(kVars);
    std::iota(identity.begin(), identity.end(), 0);
    mgr->ShuffleHeap(identity.data());
    EXPECT_EQ(order(), identity);
    expectDiagramsKept();

    std::vector<int> twice(kVars, 0);
    EXPECT_THROW(mgr->ShuffleHeap(twice.data()), std::runtime_error);
    EXPECT_EQ(order(), identity);
}

TEST_P(ReorderTest, NodeCountIsWhatTheDiagramsReachAndACollectionKeeps) {
    makeDiagrams(4);
    std::vector<int> p = randomPermutation();
    mgr->ShuffleHeap(p.data());
    for (int round = 0; round < 4; ++round) {
        std::vector<BDD> fs = bdds;
        std::vector<ADD> gs = adds;
        fs.push_back(bddOf(randomTable()));
        gs.push_back(addOf(randomValues()));
        expectNodeCountOf(fs, gs);
    }
}

TEST_P(ReorderTest, NewVariablesAtALevel) {
    makeDiagrams(3);
    // Index 10 on top, index 11 between levels 4 and 5, index 12 appended.
    const BDD top = mgr->bddNewVarAtLevel(0);
    const ADD middle = mgr->addNewVarAtLevel(5);
    const BDD bottom = mgr->bddNewVarAtLevel(99);
    EXPECT_EQ(top.NodeReadIndex(), 10u);
    EXPECT_EQ(middle.NodeReadIndex(), 11u);
    EXPECT_EQ(bottom.NodeReadIndex(), 12u);
    EXPECT_EQ(order(), (std::vector<int>{10, 0, 1, 2, 3, 11, 4, 5, 6, 7, 8, 9, 12}));
    expectConsistentOrder();
    expectDiagramsKept();
    EXPECT_EQ(middle.BddPattern(), mgr->bddVar(11));
    EXPECT_EQ((top & x[0]).CountMinterm(13), 2048.0);
    EXPECT_THROW(mgr->bddNewVarAtLevel(-1), std::runtime_error);
}

TEST_P(ReorderTest, SiftingShrinksABadOrderAndKeepsDiagrams) {
    for (Cudd_ReorderingType method : {CUDD_REORDER_SIFT, CUDD_REORDER_GROUP_SIFT}) {
        std::vector<int> identity(kVars);
        std::iota(identity.begin(), identity.end(), 0);
        mgr->ShuffleHeap(identity.data());
        makeDiagrams(2);
        const BDD f = pairsFunction(kVars / 2);
        const Table tf = tableOf(f);
        DdNode* const node = f.getNode();
        const int before = f.nodeCount();
        mgr->ReduceHeap(method);
        EXPECT_LT(3 * f.nodeCount(), before);
        EXPECT_EQ(tableOf(f), tf);
        EXPECT_EQ(f.getNode(), node);
        EXPECT_EQ(pairsFunction(kVars / 2), f);
        expectConsistentOrder();
        expectDiagramsKept();
        forgetDiagrams();
    }
    EXPECT_EQ(mgr->ReadReorderings(), 2u);
}

TEST_P(ReorderTest, AutomaticReorderingInterruptsAndRestartsOperations) {
    makeDiagrams(3);
    const int badSize = pairsFunction(kVars / 2).nodeCount();
    mgr->GarbageCollect();  // or the computed table would give the nodes back
    mgr->SetNextReordering(unsigned(mgr->ReadNodeCount()) + 30);
    mgr->AutodynEnable(CUDD_REORDER_SIFT);
    Cudd_ReorderingType method;
    EXPECT_TRUE(mgr->ReorderingStatus(&method));
    EXPECT_EQ(method, CUDD_REORDER_SIFT);
    const BDD f = pairsFunction(kVars / 2);
    EXPECT_GT(mgr->ReadReorderings(), 0u);
    EXPECT_EQ(tableOf(f), tabulate<Table>([](unsigned a) { return (a & (a >> (kVars / 2)) & 0x1F) != 0; }));
    EXPECT_LT(2 * f.nodeCount(), badSize);
    // Random work while reorderings interrupt it.
    mgr->AutodynEnable(CUDD_REORDER_GROUP_SIFT);
    for (int round = 0; round < 6; ++round) {
        const Table ta = randomTable(), tb = randomTable();
        const Values va = randomValues(), vb = randomValues();
        const BDD a = bddOf(ta), b = bddOf(tb);
        const ADD c = addOf(va), d = addOf(vb);
        mgr->SetNextReordering(unsigned(mgr->ReadNodeCount()) + 5);
        EXPECT_EQ(tableOf(a.Ite(b, !a ^ b)), tabulate<Table>([&](unsigned i) { return ta[i] ? tb[i] : ta[i] == tb[i]; }));
        mgr->SetNextReordering(unsigned(mgr->ReadNodeCount()) + 5);
        EXPECT_EQ(valuesOf(c * d), tabulate<Values>([&](unsigned i) { return va[i] * vb[i]; }));
    }
    EXPECT_GT(mgr->ReadReorderings(), 2u);
    expectConsistentOrder();
    expectDiagramsKept();
    mgr->AutodynDisable();
    EXPECT_FALSE(mgr->ReorderingStatus(&method));
    EXPECT_EQ(method, CUDD_REORDER_GROUP_SIFT);
    const unsigned int count = mgr->ReadReorderings();
    mgr->SetNextReordering(1);
    const BDD g = pairsFunction(kVars / 2) ^ x[3];
    EXPECT_EQ(mgr->ReadReorderings(), count);
}

// Sifting as the plain algorithm: the variables by their number of nodes,
// largest first, each moved first towards the nearer end and then towards
// the other, a direction ending beyond 1.2 times the best size, the
// variable left at the first position of the smallest size. Sizes are the
// internal nodes that the handles reach; positions are tried with
// ShuffleHeap. Sifting must end in the same order, whatever moves it leaves
// out.
class ReferenceSifting {
public:
    ReferenceSifting(Cudd& mgr, std::vector<DdNode*> roots) : mgr_(mgr), roots_(std::move(roots)) {}

    std::vector<int> run(std::vector<int> order) {
        const int n = int(order.size());
        std::vector<long> nodes(std::size_t(n), 0);
        forEachReached([&](DdNode* node) { ++nodes[node->index]; });
        std::vector<int> byNodes = order;
        std::stable_sort(byNodes.begin(), byNodes.end(), [&](int a, int b) { return nodes[a] > nodes[b]; });
        for (int v : byNodes) {
            int j = int(std::find(order.begin(), order.end(), v) - order.begin());
            long best = sizeOf(order);
            int bestPos = j;
            const bool upFirst = j < n - 1 - j;
            for (int pass = 0; pass < 2; ++pass) {
                const bool up = (pass == 0) == upFirst;
                while (up ? j > 0 : j < n - 1) {
                    std::swap(order[j], order[up ? j - 1 : j + 1]);
                    j += up ? -1 : 1;
                    const long size = sizeOf(order);
                    if (size < best) {
                        best = size;
                        bestPos = j;
                    } else if (double(size) > 1.2 * double(best)) {
                        break;
                    }
                }
            }
            order.erase(order.begin() + j);
            order.insert(order.begin() + bestPos, v);
        }
        return order;
    }

private:
    template <typename F>
    void forEachReached(F f) {
        std::vector<DdNode*> stack;
        std::set<DdNode*> seen;
        for (DdNode* r : roots_) stack.push_back(Cudd_Regular(r));
        while (!stack.empty()) {
            DdNode* node = stack.back();
            stack.pop_back();
            if (Cudd_IsConstant(node) || !seen.insert(node).second) continue;
            f(node);
            stack.push_back(Cudd_Regular(cuddT(node)));
            stack.push_back(Cudd_Regular(cuddE(node)));
        }
    }

    long sizeOf(std::vector<int> order) {
        mgr_.ShuffleHeap(order.data());
        long size = 0;
        forEachReached([&](DdNode*) { ++size; });
        return size;
    }

    Cudd& mgr_;
    std::vector<DdNode*> roots_;
};

TEST_P(ReorderTest, SiftingEndsWhereThePlainAlgorithmEnds) {
    // Then again with variables between the others that have no nodes but
    // their projection functions, which only the manager holds: sifting
    // moves the others past them without swaps, and the plain algorithm
    // sifts them as any other.
    std::vector<DdNode*> spare;
    for (const int spareVariables : {0, 12}) {
        while (int(spare.size()) < spareVariables) spare.push_back(mgr->bddVar(mgr->ReadSize()).getNode());
        for (int round = 0; round < 6; ++round) {
            forgetDiagrams();
            // Functions of few variables each, so that some variables share
            // no function, and one that grows in the order given.
            for (int i = 0; i < 3; ++i) {
                const unsigned support = unsigned(rng()) & (unsigned(rng()) | unsigned(rng())) & (kSize - 1);
                const Table t = randomTable();
                keep(bddOf(tabulate<Table>([&](unsigned a) { return bool(t[a & support]); })));
            }
            keep(round % 2 == 0 ? pairsFunction(kVars / 2) : pairsFunction(3));
            std::vector<DdNode*> roots = bddNodes;
            for (const BDD& v : x) roots.push_back(v.getNode());
            for (const ADD& v : ax) roots.push_back(v.getNode());
            roots.insert(roots.end(), spare.begin(), spare.end());
            std::vector<int> start(std::size_t(mgr->ReadSize()));
            std::iota(start.begin(), start.end(), 0);
            std::shuffle(start.begin(), start.end(), rng);
            ReferenceSifting reference(*mgr, roots);
            mgr->ShuffleHeap(std::vector<int>(start).data());
            const std::vector<int> expected = reference.run(start);
            mgr->ShuffleHeap(std::vector<int>(start).data());
            mgr->ReduceHeap(CUDD_REORDER_SIFT);
            EXPECT_EQ(order(), expected);
            expectDiagramsKept();
        }
    }
}

// The group tree of the bisimulation: a fixed root over every variable
// with the triples (s_i, t_i, x_i) in one group above the other variables.
TEST_P(ReorderTest, SiftingRespectsTheGroupTree) {
    // Triples (i, i + 1, i + 2) for i = 0, 3; variables 6 to 9 below.
    const int n = 2;
    mgr->MakeTreeNode(unsigned(mgr->ReadInvPerm(0)), unsigned(mgr->ReadSize()), MTR_FIXED);
    MtrNode* triples = mgr->MakeTreeNode(unsigned(mgr->ReadInvPerm(0)), 3 * n, MTR_DEFAULT);
    std::vector<MtrNode*> triple;
    for (int i = 0; i < n; ++i) triple.push_back(mgr->MakeTreeNode(unsigned(3 * i), 3, MTR_DEFAULT));
    MtrNode* rest = mgr->MakeTreeNode(unsigned(mgr->ReadInvPerm(3 * n)), unsigned(mgr->ReadSize() - 3 * n), MTR_DEFAULT);
    ASSERT_NE(triples, nullptr);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(triples->children.size(), 2u);

    // Each function wants variables of the rest between the triples' ones.
    keep((x[0] & x[9]) | (x[3] & x[8]) | (x[1] & x[7]) | (x[4] & x[6]));
    keep((x[0] ^ x[5]) & (x[2] | x[9]) & (x[6] ^ x[1]));
    makeDiagrams(2);
    for (Cudd_ReorderingType method : {CUDD_REORDER_SIFT, CUDD_REORDER_GROUP_SIFT}) {
        std::vector<int> p = {3, 5, 4, 0, 2, 1, 9, 7, 8, 6};  // triple 1 above triple 0, both reversed
        mgr->ShuffleHeap(p.data());
        mgr->ReduceHeap(method);
        expectConsistentOrder();
        expectDiagramsKept();
        // Groups keep their levels when the order is shuffled, so each
        // triple group holds some triple, wherever sifting moved it.
        for (const MtrNode* t : triple) {
            ASSERT_LT(t->low, unsigned(3 * n));
            EXPECT_EQ(t->index, unsigned(mgr->ReadInvPerm(int(t->low))));
            std::vector<int> held;
            for (int l = int(t->low); l < int(t->low) + 3; ++l) held.push_back(mgr->ReadInvPerm(l));
            std::sort(held.begin(), held.end());
            EXPECT_EQ(held[0] % 3, 0);
            EXPECT_EQ(held, (std::vector<int>{held[0], held[0] + 1, held[0] + 2}));
        }
        EXPECT_EQ(triples->low, 0u);
        EXPECT_EQ(rest->low, unsigned(3 * n));
    }
}

TEST_P(ReorderTest, DegenerateAndOverlappingGroupsAreAccepted) {
    makeDiagrams(3);
    keep(pairsFunction(kVars / 2));
    const unsigned size = unsigned(mgr->ReadSize());
    EXPECT_NE(mgr->MakeTreeNode(2, 0, MTR_DEFAULT), nullptr);
    EXPECT_NE(mgr->MakeTreeNode(size, 0, MTR_DEFAULT), nullptr);
    MtrNode* kept = mgr->MakeTreeNode(0, 4, MTR_DEFAULT);
    EXPECT_NE(mgr->MakeTreeNode(2, 4, MTR_DEFAULT), nullptr);  // overlaps without nesting
    EXPECT_NE(mgr->MakeTreeNode(8, 4, MTR_FIXED), nullptr);    // reaches beyond the variables
    EXPECT_NE(mgr->MakeTreeNode(size, 2, MTR_DEFAULT), nullptr);  // variables to come
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->parent, mgr->ReadTree());
    mgr->ReduceHeap(CUDD_REORDER_GROUP_SIFT);
    expectConsistentOrder();
    expectDiagramsKept();
    std::vector<int> levels;
    for (int i = 0; i < 4; ++i) levels.push_back(mgr->ReadPerm(i));
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()) - *std::min_element(levels.begin(), levels.end()), 3);
    // The fixed group that reaches beyond the variables keeps its order.
    EXPECT_EQ(mgr->ReadPerm(9), mgr->ReadPerm(8) + 1);
    EXPECT_EQ(kept->low, unsigned(*std::min_element(levels.begin(), levels.end())));
}

TEST_P(ReorderTest, TreesAreReplacedAndFreed) {
    MtrNode* tree = Mtr_InitGroupTree(0, kVars);
    MtrNode* pair = Mtr_MakeGroup(tree, 0, 2, MTR_FIXED);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(Mtr_MakeGroup(tree, 0, 5, MTR_DEFAULT)->children.size(), 1u);  // adopts the pair
    mgr->MakeTreeNode(4, 2, MTR_DEFAULT);
    mgr->SetTree(tree);
    EXPECT_EQ(mgr->ReadTree(), tree);
    keep(x[1] & x[9]);
    mgr->ReduceHeap(CUDD_REORDER_SIFT);
    EXPECT_EQ(mgr->ReadPerm(1), mgr->ReadPerm(0) + 1);
    expectDiagramsKept();
    // A new top variable moves every group down.
    const BDD v = mgr->bddNewVarAtLevel(0);
    EXPECT_EQ(tree->low, 1u);
    EXPECT_EQ(pair->low, unsigned(mgr->ReadPerm(0)));
    mgr->FreeTree();
    EXPECT_EQ(mgr->ReadTree(), nullptr);

    MtrNode* standalone = Mtr_InitGroupTree(0, 4);
    Mtr_MakeGroup(standalone, 1, 2, MTR_DEFAULT);
    Mtr_FreeTree(standalone);
}

// Hook records.
std::vector<std::uintptr_t> preData;
std::vector<long> postData;
std::vector<std::string> hookTexts;
int cancel = 0;
int recordPre(DdManager* dd, const char* text, void* data) {
    preData.push_back(reinterpret_cast<std::uintptr_t>(data));
    hookTexts.push_back(text);
    EXPECT_GE(Cudd_ReadNodeCount(dd), 0);
    return cancel ? 0 : 1;
}
int recordPost(DdManager*, const char* text, void* data) {
    postData.push_back(long(reinterpret_cast<std::uintptr_t>(data)));
    hookTexts.push_back(text);
    return 1;
}

TEST_P(ReorderTest, HooksSeeTheKindTheMethodAndTheStartTime) {
    preData.clear();
    postData.clear();
    hookTexts.clear();
    cancel = 0;
    EXPECT_EQ(mgr->AddHook(recordPre, CUDD_PRE_REORDERING_HOOK), 1);
    EXPECT_EQ(mgr->AddHook(recordPre, CUDD_PRE_REORDERING_HOOK), 2);
    EXPECT_EQ(mgr->AddHook(recordPost, CUDD_POST_REORDERING_HOOK), 1);
    EXPECT_TRUE(mgr->IsInHook(recordPost, CUDD_POST_REORDERING_HOOK));
    EXPECT_FALSE(mgr->IsInHook(recordPost, CUDD_PRE_REORDERING_HOOK));
    const long before = util_cpu_time();
    mgr->ReduceHeap(CUDD_REORDER_GROUP_SIFT);
    mgr->ReduceHeap(CUDD_REORDER_SIFT);
    EXPECT_EQ(preData, (std::vector<std::uintptr_t>{14, 4}));
    // The kind of diagram that was reordered.
    EXPECT_EQ(hookTexts, (std::vector<std::string>{"BDD", "BDD", "BDD", "BDD"}));
    ASSERT_EQ(postData.size(), 2u);
    EXPECT_GE(postData[0], before);
    EXPECT_LE(postData[1], util_cpu_time());

    // A pre-reordering hook that returns 0 cancels the reordering.
    cancel = 1;
    std::vector<int> p = randomPermutation();
    mgr->ShuffleHeap(p.data());
    EXPECT_THROW(mgr->ReduceHeap(CUDD_REORDER_SIFT), std::runtime_error);
    EXPECT_EQ(order(), p);
    EXPECT_EQ(postData.size(), 2u);
    cancel = 0;
    EXPECT_EQ(mgr->RemoveHook(recordPre, CUDD_PRE_REORDERING_HOOK), 1);
    EXPECT_EQ(mgr->RemoveHook(recordPre, CUDD_PRE_REORDERING_HOOK), 0);
    mgr->ReduceHeap(CUDD_REORDER_SIFT);
    EXPECT_EQ(preData.size(), 3u);
    EXPECT_EQ(postData.size(), 3u);
    EXPECT_THROW(mgr->AutodynEnable(Cudd_ReorderingType(3)), std::runtime_error);
}

// Without handles on the variables, group sifting finds x_i and y_i
// symmetric and keeps each pair together.
TEST(GroupSiftingTest, SymmetricPairsEndUpTogether) {
    Cudd mgr(0, 0, 8, 1024, 0);
    const int pairs = kVars / 2;
    BDD f = mgr.bddZero();
    for (int i = 0; i < pairs; ++i) f |= mgr.bddVar(i) & mgr.bddVar(i + pairs);
    const BDD g = (mgr.bddVar(0) ^ mgr.bddVar(pairs)) | (mgr.bddVar(1) & mgr.bddVar(1 + pairs));
    const Table tf = tableOf(f), tg = tableOf(g);
    mgr.ReduceHeap(CUDD_REORDER_GROUP_SIFT);
    EXPECT_EQ(f.nodeCount(), 2 * pairs + 1);
    for (int i = 0; i < pairs; ++i) EXPECT_EQ(std::abs(mgr.ReadPerm(i) - mgr.ReadPerm(i + pairs)), 1);
    EXPECT_EQ(tableOf(f), tf);
    EXPECT_EQ(tableOf(g), tg);
}

// Levels of tens of thousands of nodes, spread over many node blocks: both
// sifting methods reach an interleaved order of 2n + 1 nodes from the
// 2^(n+1) - 1 of every x above every y, and the function (2^(2n) - 3^n
// satisfying assignments) keeps its node.
TEST(SiftingLargeLevelsTest, ReachesTheInterleavedOrder) {
    const int pairs = 16;
    for (Cudd_ReorderingType method : {CUDD_REORDER_SIFT, CUDD_REORDER_GROUP_SIFT}) {
        Cudd mgr(0, 0, 256, 1u << 16, 0);
        BDD f = mgr.bddZero();
        for (int i = 0; i < pairs; ++i) f |= mgr.bddVar(i) & mgr.bddVar(i + pairs);
        ASSERT_EQ(f.nodeCount(), (1 << (pairs + 1)) - 1);
        DdNode* const node = f.getNode();
        mgr.ReduceHeap(method);
        EXPECT_EQ(f.nodeCount(), 2 * pairs + 1);
        EXPECT_EQ(f.getNode(), node);
        EXPECT_EQ(f.CountMinterm(2 * pairs), std::pow(2.0, 2 * pairs) - std::pow(3.0, pairs));
    }
}

// A swap whose upper variable is the only parent of most nodes of the
// level below: OR of x_i & y_i over 13 pairs, every x above every y, and
// the last x swapped with y_0 (about 2^12 nodes each). Nodes of y_0 that
// other diagrams hold stay in the unique table (asked for again, they are
// the same nodes), and every reference comes out even, also with dead
// nodes on that level.
TEST(SwapLargeLevelsTest, LowerNodesHeldElsewhereStayFindable) {
    const int pairs = 13;
    Cudd mgr(0, 0, 256, 1u << 16, 0);
    auto y = [&](int i) { return mgr.bddVar(pairs + i); };
    {
        // Node blocks far beyond the diagrams below, so that the
        // collection at the end of the swap sweeps the unique table
        // rather than filling it again from the blocks.
        BDD spare = mgr.bddZero();
        for (int i = 0; i < 16; ++i) spare |= mgr.bddVar(2 * pairs + i) & mgr.bddVar(2 * pairs + 16 + i);
    }
    cuddGarbageCollect(mgr.getManager(), 1);
    BDD f = mgr.bddZero();
    for (int i = 0; i < pairs; ++i) f |= mgr.bddVar(i) & y(i);
    // Subfunctions of f on the level of y_0: y_0 | OR of y_i over a set.
    auto orOfY = [&](unsigned set) {
        BDD g = y(0);
        for (int i = 1; i < pairs; ++i) {
            if ((set >> i) & 1) g |= y(i);
        }
        return g;
    };
    std::vector<BDD> held;
    std::vector<DdNode*> heldNodes;
    for (unsigned set = 1; set < (1u << pairs); set += 97) {
        held.push_back(orOfY(set));
        heldNodes.push_back(held.back().getNode());
    }
    // The garbage of the construction goes first, so that the dead nodes
    // at the swap are those made below.
    cuddGarbageCollect(mgr.getManager(), 1);
    // Nodes of y_0 that are dead at the swap.
    for (unsigned set = 3; set < (1u << pairs); set += 211) {
        const BDD d = y(0) & orOfY(set).Xnor(y(pairs - 1));
        ASSERT_EQ(Cudd_Regular(d.getNode())->index, unsigned(pairs));
    }
    const long keysBefore = Cudd_ReadKeys(mgr.getManager());

    std::vector<int> order(std::size_t(mgr.ReadSize()));
    std::iota(order.begin(), order.end(), 0);
    std::swap(order[std::size_t(pairs - 1)], order[std::size_t(pairs)]);
    ASSERT_EQ(Cudd_ShuffleHeap(mgr.getManager(), order.data()), 1);
    ASSERT_EQ(mgr.ReadPerm(pairs), pairs - 1);

    EXPECT_EQ(f.CountMinterm(2 * pairs), std::pow(2.0, 2 * pairs) - std::pow(3.0, pairs));
    // The swap freed most nodes of y_0 (2^12 of f alone).
    EXPECT_LT(Cudd_ReadKeys(mgr.getManager()), keysBefore - (1L << 10));
    unsigned set = 1;
    for (std::size_t k = 0; k < held.size(); ++k, set += 97) {
        DdNode* const node = Cudd_Regular(heldNodes[k]);
        EXPECT_EQ(cuddUniqueInter(mgr.getManager(), int(node->index), cuddT(node), cuddE(node)), node);
        EXPECT_EQ(held[k].CountMinterm(2 * pairs), std::pow(2.0, 2 * pairs) * (1.0 - std::pow(0.5, __builtin_popcount(set | 1u))));
    }
    held.clear();
    f = mgr.bddZero();
    EXPECT_EQ(Cudd_CheckZeroRef(mgr.getManager()), 0);
}

// The threshold of automatic reordering is compared with the node count,
// which leaves out the projection functions nobody uses: a manager with
// more variables than the threshold does not reorder before its diagrams
// reach it.
TEST(AutomaticReorderingTest, StartsWhenTheDiagramsReachTheThreshold) {
    Cudd mgr(300, 0, 8, 1024, 0);
    mgr.SetNextReordering(100);
    mgr.AutodynEnable(CUDD_REORDER_SIFT);
    const BDD small = mgr.bddVar(0) & mgr.bddVar(1) & mgr.bddVar(299);
    EXPECT_EQ(mgr.ReadReorderings(), 0u);
    EXPECT_EQ(mgr.ReadNodeCount(), 3);
    // Pairs (i, i + 6) with every first variable above every second one:
    // 2^7 nodes in this order.
    BDD pairs = mgr.bddZero();
    for (int i = 0; i < 6; ++i) pairs |= mgr.bddVar(i) & mgr.bddVar(i + 6);
    EXPECT_GT(mgr.ReadReorderings(), 0u);
    EXPECT_LT(pairs.nodeCount(), 32);
    EXPECT_EQ(pairs.CountMinterm(12), 4096.0 - std::pow(3.0, 6));
}

// A manager that holds nothing but its projection functions takes any
// order at once, also one far from its own over many variables (the reader
// of decision-diagram dumps orders a fresh manager so).
TEST(ShuffleOfProjectionsTest, ReversesTheOrderOfManyVariables) {
    const int n = 1 << 16;
    Cudd mgr(0, 0, 16, 4096, 0);
    const ADD last = mgr.addVar(n - 1);
    const DdNode* const lastNode = last.getNode();
    std::vector<int> reversed(static_cast<std::size_t>(n));
    for (int level = 0; level < n; ++level) reversed[std::size_t(level)] = n - 1 - level;
    mgr.ShuffleHeap(reversed.data());

    int misplaced = 0;
    for (int index = 0; index < n; ++index) {
        if (mgr.ReadPerm(index) != n - 1 - index || mgr.ReadInvPerm(n - 1 - index) != index) ++misplaced;
    }
    EXPECT_EQ(misplaced, 0);
    EXPECT_EQ(last.getNode(), lastNode);
    EXPECT_EQ(last, mgr.addVar(n - 1));
    // Diagrams made afterwards follow the new order.
    const BDD both = mgr.bddVar(0) & mgr.bddVar(n - 1);
    EXPECT_EQ(both.NodeReadIndex(), unsigned(n - 1));
    EXPECT_EQ(both.CountMinterm(2), 1.0);
}

// A manager of many variables of which a few carry diagrams, as the reader
// of decision-diagram dumps makes them (up to 65,536): reorderings swap the
// levels of the variables that share a diagram, and move the others past
// them without swaps. OR of x_i & y_i over 6 pairs spread over 2^13
// variables, every x above every y: 127 nodes, 13 with the pairs
// interleaved.
TEST(ManyVariablesTest, ReorderingsSwapOnlyTheVariablesThatShareADiagram) {
    const int n = 1 << 13, pairs = 6, linked = 2 * pairs;
    std::vector<int> xs, ys;
    for (int i = 0; i < pairs; ++i) {
        xs.push_back(5 + 601 * i);
        ys.push_back(n / 2 + 601 * i);
    }
    std::vector<int> natural(static_cast<std::size_t>(n)), reversed, interleaved;
    std::iota(natural.begin(), natural.end(), 0);
    reversed.assign(natural.rbegin(), natural.rend());
    // Each y right below its x.
    for (int v : natural) {
        if (std::find(ys.begin(), ys.end(), v) != ys.end()) continue;
        interleaved.push_back(v);
        const auto x = std::find(xs.begin(), xs.end(), v);
        if (x != xs.end()) interleaved.push_back(ys[std::size_t(x - xs.begin())]);
    }
    // Moving each linked variable to its level swaps it at most once with
    // each other one; sifting passes each other unit at most three times
    // (out, back and to the best place), and each unit is sifted once.
    const double shuffleSwaps = linked * (linked - 1) / 2, siftSwaps = 3 * linked * (linked - 1);
    struct Case {
        const char* name;
        const std::vector<int>* permutation;  // NULL: sifting
        Cudd_ReorderingType method;
        double maxSwaps;
        int nodes;
    };
    const Case cases[] = {
        {"shuffle to the reverse order", &reversed, CUDD_REORDER_NONE, shuffleSwaps, 127},
        {"shuffle to the interleaved pairs", &interleaved, CUDD_REORDER_NONE, shuffleSwaps, 2 * pairs + 1},
        {"sifting", nullptr, CUDD_REORDER_SIFT, siftSwaps, 2 * pairs + 1},
        {"group sifting", nullptr, CUDD_REORDER_GROUP_SIFT, siftSwaps, 2 * pairs + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cudd mgr(0, 0, 16, 4096, 0);
        mgr.bddVar(n - 1);
        BDD f = mgr.bddZero();
        for (int i = 0; i < pairs; ++i) f |= mgr.bddVar(xs[std::size_t(i)]) & mgr.bddVar(ys[std::size_t(i)]);
        ASSERT_EQ(f.nodeCount(), (1 << (pairs + 1)) - 1);
        DdNode* const node = f.getNode();
        DdManager* const dd = mgr.getManager();
        const double swapsBefore = Cudd_ReadSwapSteps(dd);
        if (c.permutation != nullptr) {
            ASSERT_EQ(Cudd_ShuffleHeap(dd, std::vector<int>(*c.permutation).data()), 1);
        } else {
            ASSERT_EQ(Cudd_ReduceHeap(dd, c.method, 0), 1);
        }
        EXPECT_LE(Cudd_ReadSwapSteps(dd) - swapsBefore, c.maxSwaps);
        EXPECT_EQ(f.nodeCount(), c.nodes);
        EXPECT_EQ(f.getNode(), node);
        EXPECT_EQ(f.CountMinterm(linked), std::pow(2.0, linked) - std::pow(3.0, pairs));
        // A shuffle reaches its permutation; sifting leaves the variables
        // without nodes in their order.
        std::vector<int> order, spare;
        for (int level = 0; level < n; ++level) {
            const int v = mgr.ReadInvPerm(level);
            order.push_back(v);
            if (std::find(xs.begin(), xs.end(), v) == xs.end() && std::find(ys.begin(), ys.end(), v) == ys.end()) {
                spare.push_back(v);
            }
        }
        if (c.permutation != nullptr) {
            EXPECT_TRUE(order == *c.permutation);
        } else {
            EXPECT_TRUE(std::is_sorted(spare.begin(), spare.end()));
        }
        for (int index = 0; index < n; ++index) ASSERT_EQ(mgr.ReadInvPerm(mgr.ReadPerm(index)), index);
    }
}

INSTANTIATE_TEST_SUITE_P(Gc, ReorderTest,
                         testing::Values(GcMode::Normal, GcMode::EveryOperation, GcMode::EveryFewNodes), gcModeName);

}  // namespace
