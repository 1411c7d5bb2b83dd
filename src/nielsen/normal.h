#ifndef WORDS_NIELSEN_NORMAL_H
#define WORDS_NIELSEN_NORMAL_H

// Normal forms of systems of word equations. Normalising keeps the solutions exactly: common
// prefixes and suffixes of the two sides hold under every substitution, an equation with an empty
// side forces each variable of the other side to the empty word, an equation x = t with x not in
// t defines x (it is substituted away when that does not make the system longer), and a letter
// clash at either end, or a letter against an empty side, leaves no solution. The variables are
// then renamed by first occurrence after a renaming-independent ordering, so that equal systems
// up to renaming usually share one key.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "nielsen/problem.h"

namespace Words {
namespace Nielsen {

// A normalised system: no trivial equation, variables 0 .. variables-1 in order of first
// occurrence.
struct System {
    std::vector<Equation> equations;
    uint32_t variables = 0;

    size_t symbols() const; // on both sides of every equation
    bool solved() const { return equations.empty(); }
};

using Key = std::vector<int32_t>;
Key keyOf(const System& system);

struct KeyHash {
    size_t operator()(const Key& key) const;
};

// What became of a variable of the input: the empty word, a variable of the normalised system,
// a free variable that occurs nowhere any more, or a word over the other input variables.
enum class Fate : uint8_t { Zero, Kept, Free, Defined };

struct SlotFate {
    Fate fate = Fate::Free;
    uint32_t index = 0; // the variable of the system for Kept, the free number for Free
};

struct Normalised {
    bool conflict = false; // no solution: a letter clash or a letter against an empty side
    System system;
    std::vector<SlotFate> slots;   // one per input variable
    uint32_t freed = 0;            // the number of Free slots
    std::vector<Side> definitions; // for Defined slots: over input variables and letters
};

// Whether one equation alone has no solution once trimmed: a letter against an empty side, or
// different letters at either end (normalising a system with it reports a conflict).
bool clashes(Equation equation);

// Normalises equations over the variables 0 .. slots-1; those marked in zero stand for the empty
// word already (they must not occur in the equations).
Normalised normalise(std::vector<Equation> equations, uint32_t slots, std::vector<bool> zero = {});

} // namespace Nielsen
} // namespace Words

#endif
