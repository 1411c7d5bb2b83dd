#ifndef WORDS_SAT_TURNS_H
#define WORDS_SAT_TURNS_H

// How an iteration's search shares its work between the search over the whole encoding and the
// length-first search (length_first.cpp): the whole search runs alone for its first conflicts,
// then both take turns, each turn twice as long as the one before, until one answers. A small
// header of its own, so that the method settings can hold it without the encoding.

namespace Words {
namespace Sat {

struct SearchTurns {
    long alone = 500;       // conflicts before the first length-first turn; negative: never
    long wholeTurn = 500;   // conflicts of the whole search's first shared turn; 0: no turns
    long lengthTurn = 8000; // length vectors of the length-first search's first turn
};

} // namespace Sat
} // namespace Words

#endif
