#ifndef WORDS_SIMPLIFY_SUBSTITUTION_REASONING_H
#define WORDS_SIMPLIFY_SUBSTITUTION_REASONING_H

// Substitution reasoning: an equation with a single variable on one side defines that variable.
// Substituting the definitions into every equation and simplifying again removes equations and
// may expose new definitions, so this runs in passes. Every definition is a consequence of the
// problem, so a contradiction found on the way proves it unsatisfiable; the definitions stay in
// the map, and when equations remain they are appended as equations so that nothing used is lost.

#include <vector>

#include "simplify/simplifier.h"
#include "words/words.h"

namespace Words {
namespace Solvers {

// Records var := word in s. A word with variables gives way to any later word; a word without
// variables stays against one with variables. False when two words without variables differ.
bool mergeDefinition(Substitution& s, IEntry* var, const Word& word);
// The variable an equation with a single variable on one side defines, or null; the right side
// is looked at first.
IEntry* definedVariable(const Equation& eq, const Word*& definition);
// Appends every entry V := w of s as the equation V = w, in the map's order.
void appendDefinitions(Options& problem, const Substitution& s);

template <class S> class SubstitutionReasoning {
  public:
    static constexpr int maxPasses = 6;

    SimplifierResult solverReduce(Options& problem, Substitution& s) {
        for (int pass = 1;; ++pass) {
            if (problem.equations.empty())
                return SimplifierResult::Satisfied;
            for (const Equation& eq : problem.equations) {
                const Word* definition = nullptr;
                if (IEntry* var = definedVariable(eq, definition))
                    if (!mergeDefinition(s, var, *definition))
                        return SimplifierResult::Unsatisfiable;
            }
            if (s.empty())
                break;
            bool newDefinition = false;
            if (substitute(problem, s, newDefinition) == SimplifierResult::Unsatisfiable)
                return SimplifierResult::Unsatisfiable;
            if (!newDefinition || pass >= maxPasses)
                break;
        }
        if (problem.equations.empty())
            return SimplifierResult::Satisfied;
        appendDefinitions(problem, s);
        return SimplifierResult::Unresolved;
    }

    S sequence;

  private:
    static bool singleVariable(const Word& w) { return w.characters() == 1 && w[0]->isVariable(); }

    // One substitution pass over all equations; sets newDefinition when a rewritten equation has
    // a single variable on a side.
    SimplifierResult substitute(Options& problem, const Substitution& s, bool& newDefinition) {
        std::vector<Equation> kept;
        for (Equation& e : problem.equations) {
            bool eliminated = false;
            for (const auto& [var, word] : s) {
                bool changed = e.rhs.substitudeVariable(var, word);
                changed = e.lhs.substitudeVariable(var, word) || changed;
                if (!changed)
                    continue;
                if (e.lhs == e.rhs) {
                    eliminated = true;
                    continue;
                }
                if (InnerSequenceSimplifier<S>::innerSolverReduce(e) ==
                    SimplifierResult::Unsatisfiable)
                    return SimplifierResult::Unsatisfiable;
                if (!e.lhs.containsVariable() && !e.rhs.containsVariable()) {
                    if (e.lhs != e.rhs)
                        return SimplifierResult::Unsatisfiable;
                    continue;
                }
                if (singleVariable(e.lhs) || singleVariable(e.rhs))
                    newDefinition = true;
            }
            if (!eliminated)
                kept.push_back(e);
        }
        problem.equations = std::move(kept);
        return SimplifierResult::Unresolved;
    }
};

} // namespace Solvers
} // namespace Words

#endif
