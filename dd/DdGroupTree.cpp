// The variable group tree: groups of consecutive levels that reordering
// moves as blocks. Groups are kept by level; a group that cannot be placed
// in the tree is kept aside and has no effect.

#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

#include <algorithm>

using namespace dd_internal;

namespace {

// Maintains a tree of level ranges [low, low + size) in which each node owns its children and its
// unplaced groups. The Cudd_ calls act on the tree held by the manager, the Mtr_ calls on nodes
// passed by the caller, and both add groups through insertGroup. Ranges are in levels, while index
// names a variable, so treeRefreshIndices has to run after invperm is up to date. Range ends are
// computed in long long so that low + size cannot wrap around.
long long endOf(const MtrNode* n) { return (long long)n->low + n->size; }

// Every node of the tree below and including n, the unplaced ones too.
template <typename F>
void forEachNode(MtrNode* n, F f) {
    f(n);
    for (auto& c : n->children) forEachNode(c.get(), f);
    for (auto& u : n->unplaced) forEachNode(u.get(), f);
}

// Adds the group [low, low + size) to the tree of root: below the smallest
// group that contains it, adopting the groups that it contains.
MtrNode* insertGroup(MtrNode* root, unsigned int low, unsigned int size, unsigned int flags) {
    auto node = std::make_unique<MtrNode>();
    node->flags = flags;
    node->low = low;
    node->size = size;
    node->index = low;
    // Stays valid after node is moved into its owner's list.
    MtrNode* const raw = node.get();
    const long long nlow = low, nend = nlow + size;
    auto unplace = [&] {
        raw->parent = root;
        root->unplaced.push_back(std::move(node));
        return raw;
    };
    if (size == 0 || nlow < root->low || nend > endOf(root)) return unplace();

    // Descends while some child contains the whole range. An equal range counts as containing, so
    // a duplicate group ends up below the existing one.
    MtrNode* parent = root;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (auto& c : parent->children) {
            if (c->low <= nlow && endOf(c.get()) >= nend) {
                parent = c.get();
                deeper = true;
                break;
            }
        }
    }
    // A partial overlap would break the nesting: with [2,5) present, [4,7) is put aside. This is
    // checked before any child is moved, so a refused group leaves the placed ones untouched.
    for (auto& c : parent->children) {
        const bool overlaps = c->low < nend && endOf(c.get()) > nlow;
        const bool inside = c->low >= nlow && endOf(c.get()) <= nend;
        if (overlaps && !inside) return unplace();
    }
    std::vector<std::unique_ptr<MtrNode>> kept;
    for (auto& c : parent->children) {
        if (c->low >= nlow && endOf(c.get()) <= nend) {
            c->parent = raw;
            raw->children.push_back(std::move(c));
        } else {
            kept.push_back(std::move(c));
        }
    }
    raw->parent = parent;
    // Inserting before the first sibling with a higher low keeps the children sorted by level.
    const auto pos = std::find_if(kept.begin(), kept.end(), [&](const auto& c) { return c->low > nlow; });
    kept.insert(pos, std::move(node));
    parent->children = std::move(kept);
    return raw;
}

}  // namespace

namespace dd_internal {

void treeInsertLevel(DdManager* dd, unsigned int level) {
    if (!dd->tree) return;
    forEachNode(dd->tree.get(), [&](MtrNode* n) {
        if (n->size >= MTR_WHOLE) return;
        // For a group [2,5), a new level 2 shifts it to [3,6), level 4 widens it to [2,6), and
        // level 5 leaves it alone.
        if (n->low >= level) {
            ++n->low;
        } else if ((long long)level < endOf(n)) {
            ++n->size;
        }
    });
}

void treeRefreshIndices(DdManager* dd) {
    if (!dd->tree) return;
    forEachNode(dd->tree.get(), [&](MtrNode* n) {
        if (n->size < MTR_WHOLE && n->low < unsigned(dd->size)) n->index = unsigned(dd->invperm[n->low]);
    });
}

void treeShift(MtrNode* n, long long delta) {
    n->low = unsigned((long long)n->low + delta);
    for (auto& c : n->children) treeShift(c.get(), delta);
}

}  // namespace dd_internal

MtrNode* Cudd_MakeTreeNode(DdManager* dd, unsigned int low, unsigned int size, unsigned int type) {
    // A variable that does not exist yet has no entry in perm, so its index serves as its level.
    const unsigned int level = low < unsigned(dd->size) ? unsigned(dd->perm[low]) : low;
    try {
        if (!dd->tree) {
            dd->tree = std::make_unique<MtrNode>();
            dd->tree->size = MTR_WHOLE;
            dd->tree->index = MTR_WHOLE;
        }
        MtrNode* n = insertGroup(dd->tree.get(), level, size, type);
        // insertGroup stored the level here; the caller's variable index replaces it.
        n->index = low;
        return n;
    } catch (const std::bad_alloc&) {
        dd->errorCode = CUDD_MEMORY_OUT;
        return nullptr;
    }
}

void Cudd_SetTree(DdManager* dd, MtrNode* tree) {
    // Resetting to the pointer already held would delete the tree and keep it dangling.
    if (tree == dd->tree.get()) return;
    dd->tree.reset(tree);
    treeRefreshIndices(dd);
}

void Cudd_FreeTree(DdManager* dd) { dd->tree.reset(); }

MtrNode* Cudd_ReadTree(DdManager* dd) { return dd->tree.get(); }

MtrNode* Mtr_InitGroupTree(int lower, int size) {
    if (lower < 0 || size < 0) return nullptr;
    try {
        auto root = std::make_unique<MtrNode>();
        root->low = unsigned(lower);
        root->size = unsigned(size);
        root->index = unsigned(lower);
        return root.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

MtrNode* Mtr_MakeGroup(MtrNode* root, unsigned int low, unsigned int size, unsigned int flags) {
    try {
        return insertGroup(root, low, size, flags);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Mtr_FreeTree(MtrNode* node) {
    if (node == nullptr) return;
    MtrNode* parent = node->parent;
    if (parent == nullptr) {
        delete node;
        return;
    }
    // A group inside a tree: its owner lets it go.
    for (auto* list : {&parent->children, &parent->unplaced}) {
        const auto it = std::find_if(list->begin(), list->end(), [&](const auto& c) { return c.get() == node; });
        if (it != list->end()) {
            // Erasing the owning pointer destroys the node with its whole subtree, so nothing may
            // touch it afterwards.
            list->erase(it);
            return;
        }
    }
}
