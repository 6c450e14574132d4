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

// The row of a variable that no support of two or more has met yet.
constexpr std::uint32_t UNMET = ~std::uint32_t(0);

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

InteractionMatrix::InteractionMatrix(DdManager* dd) : row_(std::size_t(dd->size), UNMET) {
    // Every live node lies below a node without live parents: the nodes
    // met first from the top level down that no earlier walk reached. The
    // variables that such a root depends on interact pairwise, and so do
    // those of every node below it. A level that holds nothing but its
    // projection function adds nothing: the function depends on the one
    // variable, and a node above that has it as a child reaches it. The
    // supports of two or more variables are kept until the walks have
    // found every linked variable, which then get their rows. Often one
    // root depends on every variable, and the walks stop there.
    const std::size_t variables = row_.size();
    std::vector<DdHalfWord> supports;  // one after the other
    std::vector<std::size_t> ends;     // of each in supports
    {
        std::vector<std::size_t> metBy(variables, 0);  // the last walk that met a variable
        std::size_t walks = 0;
        bool every = false;  // the last support holds every variable
        std::vector<DdNode*> stack, passed, covered;
        // Room for every node; should memory run out all the same, no mark
        // is left behind.
        stack.reserve(dd->keys);
        passed.reserve(dd->keys);
        covered.reserve(dd->keys);
        const MarkEraser eraser{passed, covered};
        auto walk = [&](DdNode* root) {
            ++walks;
            const std::size_t start = supports.size();
            stack.push_back(root);
            setMarks(root, COVERED | PASSED);
            passed.push_back(root);
            while (!stack.empty()) {
                DdNode* n = stack.back();
                stack.pop_back();
                if (metBy[n->index] != walks) {
                    metBy[n->index] = walks;
                    supports.push_back(n->index);
                    every = supports.size() - start == variables;
                    if (every) break;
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
            if (supports.size() - start < 2) {
                supports.resize(start);
            } else {
                ends.push_back(supports.size());
                for (std::size_t k = start; k < supports.size(); ++k) {
                    if (row_[supports[k]] == UNMET) row_[supports[k]] = unlinked_++;
                }
            }
        };
        for (std::size_t l = 0; !every && l < variables; ++l) {
            if (dd->subtables[l].keys <= 1) continue;
            for (DdNode* head : dd->subtables[l].buckets) {
                for (DdNode* root = head; !every && root != nullptr;
                     root = reinterpret_cast<DdNode*>(bits(root->next) & ~(COVERED | PASSED))) {
                    if (root->ref != 0 && (marks(root) & COVERED) == 0) walk(root);
                }
                if (every) break;
            }
        }
    }
    // The row after those of the linked variables, and its column, stay
    // without bits.
    for (std::uint32_t& r : row_) {
        if (r == UNMET) r = unlinked_;
    }
    words_ = std::size_t(unlinked_) / 64 + 1;
    rows_.assign((std::size_t(unlinked_) + 1) * words_, 0);
    std::vector<std::uint64_t> support(words_);
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        addSupport(supports.data() + start, supports.data() + end, support);
        start = end;
    }
}

void InteractionMatrix::addSupport(const DdHalfWord* first, const DdHalfWord* last, std::vector<std::uint64_t>& bits) {
    std::fill(bits.begin(), bits.end(), 0);
    for (const DdHalfWord* v = first; v != last; ++v) bits[row_[*v] / 64] |= std::uint64_t(1) << (row_[*v] % 64);
    for (const DdHalfWord* v = first; v != last; ++v) {
        std::uint64_t* row = &rows_[row_[*v] * words_];
        for (std::size_t k = 0; k < words_; ++k) row[k] |= bits[k];
    }
}

}  // namespace dd_internal
