#ifndef WORDS_SAT_TURNS_H
#define WORDS_SAT_TURNS_H

// How an iteration's search shares its work between the search over the whole encoding and the
// length-first search (length_first.cpp): the whole search runs alone for its first conflicts,
// then both take turns, each turn twice as long as the one before, until one answers; and the
// memory an iteration's encoding may take. A small header of its own, so that the method
// settings can hold them without the encoding.

#include <cstdint>

namespace Words {
namespace Sat {

// The memory an iteration's encoding may take by its estimate (budget.cpp); an iteration past it
// is skipped, and so are the larger ones after it. Bound 1 always runs. 0: no budget.
constexpr uint64_t defaultMemoryBudgetMiB = 512;

struct SearchTurns {
    long alone = 500;       // conflicts before the first length-first turn; negative: never
    long wholeTurn = 500;   // conflicts of the whole search's first shared turn; 0: no turns
    long lengthTurn = 8000; // length vectors of the length-first search's first turn
};

} // namespace Sat
} // namespace Words

#endif
