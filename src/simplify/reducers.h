#ifndef WORDS_SIMPLIFY_REDUCERS_H
#define WORDS_SIMPLIFY_REDUCERS_H

// The equation reducers. Each judges one equation by a necessary condition of solvability, so an
// Unsatisfiable answer is a proof; only PreSuffixReducer rewrites, and only into an equivalent
// equation. None of them reads or writes the substitution map.

#include "simplify/simplifier.h"
#include "words/words.h"

namespace Words {
namespace Simplify {

// Cancels the common prefix and the common suffix of the two words.
class PreSuffixReducer : public Simplifier<Equation> {
  public:
    SimplifierResult solverReduce(Equation& eq, Substitution& s) override;
};

// Distinct terminals facing each other at the front or the back, after identical symbols.
class CharacterMismatchDetection : public Simplifier<Equation> {
  public:
    SimplifierResult solverReduce(Equation& eq, Substitution& s) override;
};

// A terminal run of a word with variables that the variable-free side does not contain.
class ConstSequenceMismatch : public Simplifier<Equation> {
  public:
    SimplifierResult solverReduce(Equation& eq, Substitution& s) override;
};

// Symbol counts: the length equation, and prefixes of equal length with equal variable counts.
class ParikhMatrixMismatch : public Simplifier<Equation> {
  public:
    SimplifierResult solverReduce(Equation& eq, Substitution& s) override;
};

} // namespace Simplify
} // namespace Words

#endif
