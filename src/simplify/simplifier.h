#ifndef WORDS_SIMPLIFY_SIMPLIFIER_H
#define WORDS_SIMPLIFY_SIMPLIFIER_H

// The simplifier framework. Equation simplifiers judge or rewrite one equation; system
// simplifiers work on the whole problem. Chains are built at compile time from plain values, so
// a chain costs no allocation and no virtual call between its links.

#include <vector>

#include "words/words.h"

namespace Words {
namespace Simplify {

// Callers compare the numbers.
enum class SimplifierResult { Satisfied = 0, Unresolved = 1, Unsatisfiable = 2 };

// A chain stops at a final result.
inline bool isFinal(SimplifierResult r) {
    return r == SimplifierResult::Satisfied || r == SimplifierResult::Unsatisfiable;
}

// The base of both layers: T is Equation (equation simplifiers) or Options (system simplifiers).
// Simplifiers are plain values and are never deleted through this base.
template <class T> class Simplifier {
  public:
    virtual SimplifierResult solverReduce(T& subject, Substitution& s) = 0;

  protected:
    ~Simplifier() = default;
};

// Runs first, then, unless that was final, second on what first left; the map is cleared in
// between.
template <class First, class Second, class T = Equation> class SequenceSimplifier {
  public:
    SimplifierResult solverReduce(T& subject, Substitution& s) {
        SimplifierResult r = first.solverReduce(subject, s);
        if (isFinal(r))
            return r;
        s.clear();
        return second.solverReduce(subject, s);
    }

    First first;
    Second second;
};

// Runs a chain with a map of its own, so that the caller's map is never touched.
template <class S, class T = Equation> class InnerSequenceSimplifier {
  public:
    static SimplifierResult innerSolverReduce(T& subject) {
        Substitution own;
        S sequence;
        return sequence.solverReduce(subject, own);
    }
};

// One pass of an equation simplifier over every equation: drops the satisfied ones, keeps the
// rest as rewritten. Never answers Satisfied.
template <class S> class RunAllEq : public Simplifier<Options> {
  public:
    SimplifierResult solverReduce(Options& problem, Substitution& s) override {
        std::vector<Equation> kept;
        for (Equation& equation : problem.equations) {
            s.clear();
            SimplifierResult r = sequence.solverReduce(equation, s);
            if (r == SimplifierResult::Unsatisfiable)
                return r;
            if (r == SimplifierResult::Unresolved)
                kept.push_back(equation);
        }
        problem.equations = std::move(kept);
        return SimplifierResult::Unresolved;
    }

    S sequence;
};

} // namespace Simplify
} // namespace Words

#endif
