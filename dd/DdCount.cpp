// Sizes and counts of diagrams.

#include "dd/Cudd.h"
#include "dd/DdInternal.h"
#include "dd/DdRaw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

using namespace dd_internal;

namespace {

// Shares of all assignments on which f is true (non-zero) and false
// (zero). Both are kept so that a complement edge swaps them instead of
// subtracting a share from 1, which would cancel small shares to 0.
struct Shares {
    double on;
    double off;
};

Shares shares(NodeMap<Shares>& memo, DdNode* f) {
    DdNode* F = Cudd_Regular(f);
    Shares s;
    if (cuddIsConstant(F)) {
        s = cuddV(F) != 0 ? Shares{1.0, 0.0} : Shares{0.0, 1.0};
    } else if (const Shares* hit = memo.find(F)) {
        s = *hit;
    } else {
        const Shares t = shares(memo, cuddT(F));
        const Shares e = shares(memo, cuddE(F));
        s = Shares{(t.on + e.on) / 2, (t.off + e.off) / 2};
        memo.insert(F) = s;
    }
    return F != f ? Shares{s.off, s.on} : s;
}

// Exact share of the assignments on which a regular node is true
// (non-zero): num / 2^k, where k is the longest path from the node to a
// constant. The share of a node is the mean of its children's, whatever
// the levels in between, so num needs at most k + 1 bits, however many
// variables the manager has. Numerators fit a machine word while k < 64;
// wider ones are kept in a side table, num then being their position.
struct ExactShare {
    std::uint64_t num;
    std::uint32_t k;
};

class ExactCounter {
public:
    // Numerator and k of the share of f (complemented or not).
    std::pair<mpz_class, std::uint32_t> share(DdNode* f) {
        DdNode* F = Cudd_Regular(f);
        if (!cuddIsConstant(F)) fill(F);
        const ExactShare s = of(F);
        return {numerator(s, F != f), s.k};
    }

private:
    static constexpr std::uint32_t WORD_BITS = 64;

    ExactShare of(DdNode* F) {
        if (cuddIsConstant(F)) return ExactShare{cuddV(F) != 0 ? 1u : 0u, 0};
        return *memo_.find(F);
    }

    bool known(DdNode* F) { return cuddIsConstant(F) || memo_.find(F) != nullptr; }

    // The numerator of a share, or of its complement 2^k - num.
    mpz_class numerator(const ExactShare& s, bool complemented) const {
        mpz_class n;
        if (s.k < WORD_BITS) {
            // Two halves: unsigned long is 32 bits wide on some targets.
            n = static_cast<unsigned long>(s.num >> 32);
            n <<= 32;
            n += static_cast<unsigned long>(s.num & 0xffffffffu);
        } else {
            n = wide_[std::size_t(s.num)];
        }
        if (complemented) n = (mpz_class(1) << mp_bitcnt_t(s.k)) - n;
        return n;
    }

    // Shares of every node below root, children before their parents.
    void fill(DdNode* root) {
        std::vector<DdNode*> stack{root};
        while (!stack.empty()) {
            DdNode* n = stack.back();
            if (known(n)) {
                stack.pop_back();
                continue;
            }
            DdNode* T = cuddT(n);
            DdNode* E = Cudd_Regular(cuddE(n));
            const bool ready = known(T) && known(E);
            if (!known(T)) stack.push_back(T);
            if (!known(E)) stack.push_back(E);
            if (!ready) continue;
            stack.pop_back();
            const ExactShare s = combine(of(T), of(E), E != cuddE(n));
            memo_.insert(n) = s;
        }
    }

    // num / 2^k = (t + e) / 2, the else-share complemented when its arc is.
    ExactShare combine(const ExactShare& t, const ExactShare& e, bool elseComplemented) {
        const std::uint32_t k = 1 + std::max(t.k, e.k);
        if (k < WORD_BITS) {
            const std::uint64_t en = elseComplemented ? (std::uint64_t(1) << e.k) - e.num : e.num;
            return ExactShare{(t.num << (k - 1 - t.k)) + (en << (k - 1 - e.k)), k};
        }
        mpz_class n = (numerator(t, false) << mp_bitcnt_t(k - 1 - t.k)) +
                      (numerator(e, elseComplemented) << mp_bitcnt_t(k - 1 - e.k));
        wide_.push_back(std::move(n));
        return ExactShare{wide_.size() - 1, k};
    }

    NodeMap<ExactShare> memo_;
    std::vector<mpz_class> wide_;
};

}  // namespace

int Cudd_DagSize(DdNode* node) {
    NodeMap<char> seen;
    std::vector<DdNode*> stack{Cudd_Regular(node)};
    int count = 0;
    while (!stack.empty()) {
        DdNode* n = stack.back();
        stack.pop_back();
        if (seen.find(n) != nullptr) continue;
        seen.insert(n) = 1;
        ++count;
        if (!cuddIsConstant(n)) {
            stack.push_back(Cudd_Regular(cuddT(n)));
            stack.push_back(Cudd_Regular(cuddE(n)));
        }
    }
    return count;
}

double Cudd_CountMinterm(DdManager* dd, DdNode* f, int nvars) {
    (void)dd;
    NodeMap<Shares> memo;
    return std::ldexp(shares(memo, f).on, nvars);
}

mpz_class Cudd_CountMintermExact(DdManager* dd, DdNode* f, int nvars) {
    (void)dd;
    ExactCounter counter;
    const std::pair<mpz_class, std::uint32_t> s = counter.share(f);
    const long shift = long(nvars) - long(s.second);
    return shift >= 0 ? mpz_class(s.first << mp_bitcnt_t(shift)) : mpz_class(s.first >> mp_bitcnt_t(-shift));
}
