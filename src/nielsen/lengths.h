#ifndef WORDS_NIELSEN_LENGTHS_H
#define WORDS_NIELSEN_LENGTHS_H

// The length side of a system: the rows the search builds its contexts from, and the linear
// abstraction of a system. In a solution, each side of an equation has as many letters of each
// kind as the other; with one hidden count per variable and letter that is an exact linear
// condition on the lengths. Two facts of commuting words add to it: x w = w x with w a word of
// letters makes x a power of the primitive root of w (its counts a multiple of the root's), and
// then x Q = Q x makes Q a power of that root too unless x is empty, so a letter of Q outside the
// root forces |x| = 0. The same holds for a block: P w = w P with P a side of several symbols
// makes P's word a power of w's primitive root, so P's counts, summed over its symbols, are a
// multiple of the root's. And conjugates: P u = v P with u = s t primitive and v = t s makes P's
// word (t s)^k t for some k >= 0 (the solutions of x u = v x are exactly these, and u primitive
// leaves one such split), so its counts are k times u's plus t's. Everything here is implied by
// the system, so intersecting it never loses a solution.

#include <cstdint>
#include <vector>

#include "lia/set.h"
#include "nielsen/normal.h"

namespace Words {
namespace Nielsen {

// A side P with an equation P u = v P (u, v letters) of the system: P's word is root^k offset
// for some k >= 0. Either u = v, P has several symbols, root is u's primitive root and offset
// empty; or u = s t is primitive, v = t s, root is u and offset t.
struct BlockPower {
    Side side;
    Side root;
    Side offset;
};
std::vector<BlockPower> blockPowers(const System& system);

// Rows over dims dimensions.
Lia::Row atLeast(size_t dims, uint32_t v, int64_t bound);                       // |v| >= bound
Lia::Row equalTo(size_t dims, uint32_t v, int64_t value);                       // |v| = value
Lia::Row differenceAtLeast(size_t dims, uint32_t v, uint32_t w, int64_t bound); // |v|-|w| >= b
std::vector<Lia::Row> nonNegative(size_t dims, size_t first = 0); // dims first.. are >= 0

// The letter-count abstraction of a system as rows over its lengths followed by hidden
// dimensions: the count of each kind of letter in each variable but the last kind (whose count
// is the length less the others), then one exponent per variable that must be a power, then one
// per block power. Letters
// the system does not use count as one kind, and when the counts would be too many all letters
// count as one kind (the lengths alone). A point of lengths and counts is checked against the
// rows here directly; the integer library sees the same rows.
class Balance {
  public:
    // The counts kept by default: variables times kinds of letters.
    static constexpr size_t defaultCounts = 64;

    // letters is the problem's alphabet; beyond mostCounts counts, every letter counts as one
    // kind.
    Balance(const System& system, uint32_t letters, size_t mostCounts = defaultCounts);
    // The abstraction of one letter against all the others: two kinds, whatever the counts.
    // Every partition of the letters into kinds is implied by the system (each row of a kind is
    // the sum of the rows of its letters), so this one is as sound as the finer ones.
    static Balance ofLetter(const System& system, uint32_t letters, Symbol letter);

    // Reading the layout
    size_t lengths() const { return variables; } // the first dimensions
    size_t hidden() const { return hiddenDims; } // counts and exponents after them
    uint32_t kinds() const { return kindCount; } // kinds of letters counted
    uint32_t kindOf(Symbol letter) const { return kindOfLetter[static_cast<size_t>(letter)]; }
    const std::vector<uint32_t>& kindsOfLetters() const { return kindOfLetter; }

    // Whether these lengths with these counts (variable by variable, every kind) meet every
    // row; false also when a number overflows on the way.
    bool holds(const std::vector<int64_t>& lengths, const std::vector<int64_t>& counts) const;
    // Whether the letters the system uses were merged into one kind for their many counts.
    bool merged() const { return lettersMerged; }
    // The counts of every kind from a point of lengths followed by the hidden dimensions.
    std::vector<int64_t> countsOf(const std::vector<int64_t>& point) const;
    // The rows spread over dims dimensions: the lengths at 0.., the hidden ones at first...;
    // without those of one dimension non-negative, for a caller that knows them all so.
    std::vector<Lia::Row> rows(size_t dims, size_t first, bool nonNegativeRows = true) const;
    // The lengths the abstraction allows, the hidden dimensions quantified away.
    Lia::Set lengthSet(Lia::Library& library) const;

  private:
    Balance(const System& system, std::vector<uint32_t> kindOfLetter, uint32_t kinds);
    void build(const System& system); // the rows, once the kinds are chosen
    std::vector<Lia::AffineTerm> count(size_t v, size_t k) const; // over lengths + hidden
    // factor times count(v, k), added into sum (over lengths + hidden).
    void addCount(size_t v, size_t k, int64_t factor, std::vector<int64_t>& sum) const;

    struct SparseRow {
        std::vector<Lia::AffineTerm> terms;
        int64_t constant = 0;
        bool equality = false;
    };
    size_t variables = 0;
    size_t hiddenDims = 0;
    uint32_t kindCount = 0;
    bool lettersMerged = false;
    std::vector<uint32_t> kindOfLetter; // per letter of the problem
    std::vector<int64_t> rootLength;    // per variable: the length of its power's root, or 0
    std::vector<size_t> exponentDim;    // per variable with a root
    std::vector<BlockPower> blocks;     // their exponents are the last hidden dimensions
    std::vector<SparseRow> sparseRows;  // over lengths + hidden
};

// The shortest word whose power w is (w itself when it is primitive).
Side primitiveRoot(const Side& w);

// The primitive root of each variable that some equation x w = w x (w letters) makes a power
// of it; an empty root for the others.
std::vector<Side> powerRoots(const System& system);

} // namespace Nielsen
} // namespace Words

#endif
