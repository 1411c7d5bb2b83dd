#ifndef WORDS_SOLVERS_REACH_CHECK_H
#define WORDS_SOLVERS_REACH_CHECK_H

// Whether a substitution solves a whole problem. The search reads one equation and no length
// constraint, so every candidate it finds is checked against all of them before it is claimed.

#include "words/words.h"

namespace Words {
namespace Reach {

// The word with every variable replaced by its value (a variable without one stands for the empty
// word) and every empty-word terminal dropped.
Word substitute(const Word& word, const Substitution& substitution, const IEntry* epsilon);

// Both sides of every equation become the same word, and every length constraint holds.
bool satisfies(const Options& problem, const Substitution& substitution);

} // namespace Reach
} // namespace Words

#endif
