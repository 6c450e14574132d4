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

// Clears the marks of the nodes in the lists when the matrix is built, or
// when building it ran out of memory.
struct MarkEraser {
    const std::vector<DdNode*>& passed;
    const std::vector<DdNode*>& covered;

    ~MarkEraser() {
        for (const auto* list : {&passed, &covered}) {
            for (DdNode* n : *list) setMarks(n, 0);
        }
    }
};

}  // namespace

namespace dd_internal {

InteractionMatrix::InteractionMatrix(DdManager* dd)
    : variables_(std::size_t(dd->size)), row_(variables_, UNLINKED) {
    // Every live node lies below a node without live parents: the nodes
    // met first from the top level down that no earlier walk reached. The
    // variables that such a root depends on interact pairwise, and so do
    // those of every node below it. A level that holds nothing but its
    // projection function adds nothing: the function depends on the one
    // variable, and a node above that has it as a child reaches it. Often
    // one root depends on every variable, and the walks stop as soon as
    // every pair interacts.
    std::vector<std::size_t> metBy(variables_, 0);  // the last walk that met a variable
    std::size_t walks = 0;
    std::vector<DdHalfWord> support;
    std::vector<DdNode*> stack, passed, covered;
    // Room for every node and variable; should memory run out all the
    // same, no mark is left behind.
    support.reserve(variables_);
    stack.reserve(dd->keys);
    passed.reserve(dd->keys);
    covered.reserve(dd->keys);
    const MarkEraser eraser{passed, covered};
    auto walk = [&](DdNode* root) {
        ++walks;
        support.clear();
        stack.push_back(root);
        setMarks(root, COVERED | PASSED);
        passed.push_back(root);
        while (!stack.empty()) {
            DdNode* n = stack.back();
            stack.pop_back();
            if (metBy[n->index] != walks) {
                metBy[n->index] = walks;
                support.push_back(n->index);
                if (support.size() == variables_) break;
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
        if (support.size() > 1) addSupport(support);
        return fullRows_ < variables_;
    };
    bool open = true;
    for (std::size_t l = 0; open && l < variables_; ++l) {
        if (dd->subtables[l].keys <= 1) continue;
        for (DdNode* head : dd->subtables[l].buckets) {
            for (DdNode* root = head; open && root != nullptr;
                 root = reinterpret_cast<DdNode*>(bits(root->next) & ~(COVERED | PASSED))) {
                if (root->ref != 0 && (marks(root) & COVERED) == 0) open = walk(root);
            }
            if (!open) break;
        }
    }
}

void InteractionMatrix::addSupport(const std::vector<DdHalfWord>& support) {
    for (const DdHalfWord v : support) {
        if (row_[v] == UNLINKED) row_[v] = std::uint32_t(size_++);
    }
    if (size_ > 64 * words_) {
        // Rows for twice as many variables (or as many as met), so that the
        // copies add up to no more than the last matrix.
        std::size_t words = std::max<std::size_t>(2 * words_, (size_ + 63) / 64);
        std::vector<std::uint64_t> rows(64 * words * words, 0);
        for (std::size_t r = 0; r < 64 * words_; ++r) {
            std::copy_n(rows_.begin() + std::ptrdiff_t(r * words_), words_, rows.begin() + std::ptrdiff_t(r * words));
        }
        rows_.swap(rows);
        words_ = words;
        full_.resize(64 * words_, false);
    }
    std::vector<std::uint64_t>& bits = support_;
    bits.assign(words_, 0);
    for (const DdHalfWord v : support) bits[row_[v] / 64] |= std::uint64_t(1) << (row_[v] % 64);
    for (const DdHalfWord v : support) {
        const std::size_t r = row_[v];
        std::uint64_t* row = &rows_[r * words_];
        std::size_t ones = 0;
        for (std::size_t k = 0; k < words_; ++k) {
            row[k] |= bits[k];
            ones += std::size_t(__builtin_popcountll(row[k]));
        }
        if (ones == variables_ && !full_[r]) {
            full_[r] = true;
            ++fullRows_;
        }
    }
}

}  // namespace dd_internal
