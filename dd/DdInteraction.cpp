// Which variables share a diagram, for the reordering.

#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

using namespace dd_internal;

namespace {

// Marks kept in the unused low bits of a node's chain link while the
// matrix is built: the node lies below a root already walked, or the walk
// of the current root has passed it.
constexpr std::uintptr_t COVERED = 1;
constexpr std::uintptr_t PASSED = 2;

std::uintptr_t marks(const DdNode* n) { return bits(n->next) & (COVERED | PASSED); }

void setMarks(DdNode* n, std::uintptr_t m) {
    n->next = reinterpret_cast<DdNode*>((bits(n->next) & ~(COVERED | PASSED)) | m);
}

}  // namespace

namespace dd_internal {

InteractionMatrix::InteractionMatrix(DdManager* dd) : row_(std::size_t(dd->size), UNLINKED) {
    // A live node with a non-constant child links its variable with the
    // child's; every other variable interacts with nothing. A level that
    // holds nothing but its projection function links nothing itself, and
    // its buckets are not scanned.
    const std::size_t levels = std::size_t(dd->size);
    for (std::size_t l = 0; l < levels; ++l) {
        const DdSubtable& sub = dd->subtables[l];
        if (sub.keys <= 1) continue;
        for (DdNode* head : sub.buckets) {
            for (DdNode* n = head; n != nullptr; n = n->next) {
                if (n->ref == 0) continue;
                for (const DdNode* child : {cuddT(n), Cudd_Regular(cuddE(n))}) {
                    if (cuddIsConstant(child)) continue;
                    row_[n->index] = 0;
                    row_[child->index] = 0;
                }
            }
        }
    }
    std::vector<std::size_t> linkedLevels;
    for (std::size_t l = 0; l < levels; ++l) {
        const DdHalfWord v = DdHalfWord(dd->invperm[l]);
        if (!linked(v)) continue;
        row_[v] = std::uint32_t(size_++);
        linkedLevels.push_back(l);
    }
    words_ = (size_ + 63) / 64;
    rows_.assign(size_ * words_, 0);
    full_.assign(size_, false);

    // Every live node of a linked variable lies below a node without live
    // parents: the nodes met first from the top level down that no earlier
    // walk reached. The variables that such a root depends on interact
    // pairwise, and so do those of every node below it. Often one root
    // depends on every linked variable, and the walks stop as soon as every
    // pair interacts.
    std::vector<std::uint64_t> support(words_);
    std::vector<DdNode*> stack, passed, covered;
    // Room for every node, so that no mark is left behind by running out
    // of memory.
    stack.reserve(dd->keys);
    passed.reserve(dd->keys);
    covered.reserve(dd->keys);
    auto walk = [&](DdNode* root) {
        std::fill(support.begin(), support.end(), 0);
        std::size_t variables = 0;
        stack.push_back(root);
        setMarks(root, COVERED | PASSED);
        passed.push_back(root);
        while (!stack.empty()) {
            DdNode* n = stack.back();
            stack.pop_back();
            const std::size_t r = row_[n->index];
            std::uint64_t& word = support[r / 64];
            const std::uint64_t bit = std::uint64_t(1) << (r % 64);
            if ((word & bit) == 0) {
                word |= bit;
                if (++variables == size_) break;
            }
            for (DdNode* child : {cuddT(n), Cudd_Regular(cuddE(n))}) {
                if (cuddIsConstant(child) || (marks(child) & PASSED) != 0) continue;
                setMarks(child, COVERED | PASSED);
                passed.push_back(child);
                stack.push_back(child);
            }
        }
        stack.clear();
        for (DdNode* n : passed) setMarks(n, COVERED);
        covered.insert(covered.end(), passed.begin(), passed.end());
        passed.clear();
        addSupport(support);
        return fullRows_ < size_;
    };
    bool open = size_ > 0;
    for (std::size_t k = 0; open && k < linkedLevels.size(); ++k) {
        for (DdNode* head : dd->subtables[linkedLevels[k]].buckets) {
            for (DdNode* root = head; open && root != nullptr;
                 root = reinterpret_cast<DdNode*>(bits(root->next) & ~(COVERED | PASSED))) {
                if (root->ref != 0 && (marks(root) & COVERED) == 0) open = walk(root);
            }
            if (!open) break;
        }
    }
    for (DdNode* n : covered) setMarks(n, 0);
}

void InteractionMatrix::addSupport(const std::vector<std::uint64_t>& support) {
    for (std::size_t w = 0; w < words_; ++w) {
        for (std::uint64_t rest = support[w]; rest != 0; rest &= rest - 1) {
            const std::size_t v = w * 64 + std::size_t(__builtin_ctzll(rest));
            std::uint64_t* row = &rows_[v * words_];
            std::size_t ones = 0;
            for (std::size_t k = 0; k < words_; ++k) {
                row[k] |= support[k];
                ones += std::size_t(__builtin_popcountll(row[k]));
            }
            if (ones == size_ && !full_[v]) {
                full_[v] = true;
                ++fullRows_;
            }
        }
    }
}

}  // namespace dd_internal
