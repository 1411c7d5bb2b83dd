#ifndef WORDS_AUTOMATA_LENGTHS_H
#define WORDS_AUTOMATA_LENGTHS_H

// Ultimately periodic sets of natural numbers: the exact length sets of regular languages.
// Below the threshold, membership is listed; from it on, it repeats with the period. Each such
// set is a finite union of progressions a + b·k (k >= 0), which is how the integer arithmetic
// takes it.

#include <cstdint>
#include <vector>

namespace Words {
namespace Automata {

struct Progression {
    std::uint64_t first;
    std::uint64_t step;              // 0: first alone
    std::uint64_t last = UINT64_MAX; // with step 1, a finite interval [first, last]
};

class LengthSet {
  public:
    LengthSet() : LengthSet({}, 1, {false}) {} // empty
    // below[k] for k < below.size(); from there on, cycle[(k - below.size()) % cycle.size()].
    LengthSet(std::vector<bool> below, std::uint64_t period, std::vector<bool> cycle);
    static LengthSet everything() { return LengthSet({}, 1, {true}); }

    bool contains(std::uint64_t n) const;
    bool isEmpty() const;
    std::uint64_t threshold() const { return below.size(); }
    std::uint64_t period() const { return cycle.size(); }
    // The set as few progressions: runs below the threshold become intervals.
    std::vector<Progression> progressions() const;

  private:
    void normalise();
    std::vector<bool> below;
    std::vector<bool> cycle;
};

} // namespace Automata
} // namespace Words

#endif
