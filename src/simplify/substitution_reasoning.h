#ifndef WORDS_SIMPLIFY_SUBSTITUTION_REASONING_H
#define WORDS_SIMPLIFY_SUBSTITUTION_REASONING_H

// Substitution reasoning: an equation with a single variable on one side defines that variable.
// Substituting the definitions into every equation and simplifying again removes equations and
// may expose new definitions, so this runs in passes. Every definition is a consequence of the
// problem, so a contradiction found on the way proves it unsatisfiable; the definitions stay in
// the map, and when equations remain they are appended as equations so that nothing used is lost.
//
// A definition that contains its own variable, or two that contain each other, make words grow
// with every pass, up to doubly exponentially (bXbY = Y with X = Ya). The passes stop before a
// rewrite would make a side longer than growthLimit; what was rewritten until then is as sound
// as the end of a pass.

#include <cstddef>
#include <functional>
#include <set>
#include <vector>

#include "simplify/simplifier.h"
#include "words/words.h"

namespace Words {
namespace Simplify {

// Records var := word in s. A word with variables gives way to any later word; a word without
// variables stays against one with variables. False when two words without variables differ.
bool mergeDefinition(Substitution& s, IEntry* var, const Word& word);
// The variable an equation with a single variable on one side defines, or null; the right side
// is looked at first.
IEntry* definedVariable(const Equation& eq, const Word*& definition);
// Appends every entry V := w of s as the equation V = w, in the map's order.
void appendDefinitions(Options& problem, const Substitution& s);
// The longest side a rewrite may produce: four times the longest side of problem, and at least
// minimumGrowthLimit.
constexpr size_t minimumGrowthLimit = 4096;
size_t growthLimit(const Options& problem);
// The length of w once var is replaced by replacement.
size_t substitutedLength(const Word& w, IEntry* var, const Word& replacement);

template <class S> class SubstitutionReasoning {
  public:
    static constexpr int maxPasses = 6;

    SimplifierResult solverReduce(Options& problem, Substitution& s) {
        const size_t limit = growthLimit(problem);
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
            Pass done = substitute(problem, s, limit, newDefinition);
            if (done == Pass::Unsatisfiable)
                return SimplifierResult::Unsatisfiable;
            if (done == Pass::Stopped || !newDefinition || pass >= maxPasses)
                break;
        }
        if (problem.equations.empty())
            return SimplifierResult::Satisfied;
        appendDefinitions(problem, s);
        return SimplifierResult::Unresolved;
    }

    S sequence;

  private:
    enum class Pass { Completed, Unsatisfiable, Stopped };

    static bool singleVariable(const Word& w) { return w.characters() == 1 && w[0]->isVariable(); }

    // One substitution pass over all equations; sets newDefinition when a rewritten equation has
    // a single variable on a side. Stopped leaves every equation not eliminated so far, the one
    // at hand included, as it is.
    //
    // The definitions are applied to an equation in the map's order, each once; only those whose
    // variable occurs in it are visited, so a pass costs the size of the equations and of what is
    // substituted into them, not the number of equations times the number of definitions.
    Pass substitute(Options& problem, const Substitution& s, size_t limit, bool& newDefinition) {
        std::vector<Equation> kept;
        kept.reserve(problem.equations.size());
        std::set<IEntry*> pending; // variables of e with a definition, after the one applied last
        auto collect = [&](const Word& w, IEntry* after) {
            for (IEntry* symbol : w)
                if (symbol->isVariable() &&
                    (after == nullptr || std::less<IEntry*>()(after, symbol)) &&
                    s.count(symbol) != 0)
                    pending.insert(symbol);
        };
        for (size_t i = 0; i < problem.equations.size(); ++i) {
            Equation& e = problem.equations[i];
            bool eliminated = false;
            pending.clear();
            collect(e.lhs, nullptr);
            collect(e.rhs, nullptr);
            while (!pending.empty()) {
                IEntry* var = *pending.begin();
                pending.erase(pending.begin());
                const Word& word = s.find(var)->second;
                // Sides stay within the limit, so only a definition that occurs can pass it.
                if (substitutedLength(e.lhs, var, word) > limit ||
                    substitutedLength(e.rhs, var, word) > limit) {
                    for (size_t j = i; j < problem.equations.size(); ++j)
                        kept.push_back(std::move(problem.equations[j]));
                    problem.equations = std::move(kept);
                    return Pass::Stopped;
                }
                bool changed = e.rhs.substitudeVariable(var, word);
                changed = e.lhs.substitudeVariable(var, word) || changed;
                if (!changed) // the reducers removed its occurrences
                    continue;
                collect(word, var);
                if (e.lhs == e.rhs) {
                    eliminated = true; // and stays so whatever is substituted next
                    break;
                }
                if (InnerSequenceSimplifier<S>::innerSolverReduce(e) ==
                    SimplifierResult::Unsatisfiable)
                    return Pass::Unsatisfiable;
                if (!e.lhs.containsVariable() && !e.rhs.containsVariable()) {
                    if (e.lhs != e.rhs)
                        return Pass::Unsatisfiable;
                    continue;
                }
                if (singleVariable(e.lhs) || singleVariable(e.rhs))
                    newDefinition = true;
            }
            if (!eliminated)
                kept.push_back(std::move(e));
        }
        problem.equations = std::move(kept);
        return Pass::Completed;
    }
};

} // namespace Simplify
} // namespace Words

#endif
