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

#include <algorithm>
#include <cstddef>
#include <functional>
#include <set>
#include <unordered_set>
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
// The equation var = word.
Equation definitionEquation(IEntry* var, const Word& word, Context& ctx);
// Appends every entry V := w of s as the equation V = w, in the map's order.
void appendDefinitions(Options& problem, const Substitution& s);
// The longest side a rewrite may produce: four times the longest side of problem, and at least
// minimumGrowthLimit.
constexpr size_t minimumGrowthLimit = 4096;
size_t growthLimit(const Options& problem);
// The length of w once var is replaced by replacement.
size_t substitutedLength(const Word& w, IEntry* var, const Word& replacement);
// The variables of s whose entry leads, through the entries, to a variable that depends on
// itself (X := aX, or X := Yb with Y := Xa), found in time linear in the size of s.
std::unordered_set<IEntry*> cyclicDefinitions(const Substitution& s);

template <class S> class SubstitutionReasoning {
  public:
    static constexpr int maxPasses = 6;

    SimplifierResult solverReduce(Options& problem, Substitution& s) {
        const size_t limit = growthLimit(problem);
        std::unordered_set<IEntry*> dropped; // entries whose equation was dropped
        for (int pass = 1;; ++pass) {
            if (problem.equations.empty())
                return SimplifierResult::Satisfied;
            std::vector<Equation> restored;
            for (const Equation& eq : problem.equations) {
                const Word* definition = nullptr;
                IEntry* var = definedVariable(eq, definition);
                if (var == nullptr)
                    continue;
                // An entry that gives way takes the equation it stood for back to the problem.
                auto stored = s.find(var);
                if (stored != s.end() && dropped.count(var) != 0 &&
                    stored->second.containsVariable() && stored->second != *definition) {
                    restored.push_back(definitionEquation(var, stored->second, problem.context));
                    dropped.erase(var);
                }
                if (!mergeDefinition(s, var, *definition))
                    return SimplifierResult::Unsatisfiable;
            }
            for (Equation& eq : restored)
                problem.equations.push_back(std::move(eq));
            if (s.empty())
                break;
            bool newDefinition = false;
            const std::unordered_set<IEntry*> cyclic = cyclicDefinitions(s);
            Pass done = substitute(problem, s, cyclic, dropped, limit, newDefinition);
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

    // The equation V = w that gave the map its entry V := w, when no cycle of entries lies below
    // V: substituting into it can only rebuild the entry, and definitions without a cycle have a
    // solution whatever the other variables are, so it proves nothing.
    // Dropping it loses nothing either: a solution is checked against the problem as parsed, when
    // equations remain the entries come back as equations, and an entry that gives way to a later
    // definition brings its equation back at once.
    static IEntry* storedDefinition(const Equation& e, const Substitution& s,
                                    const std::unordered_set<IEntry*>& cyclic) {
        const Word* definition = nullptr;
        IEntry* var = definedVariable(e, definition);
        if (var == nullptr || cyclic.count(var) != 0)
            return nullptr;
        auto stored = s.find(var);
        return stored != s.end() && stored->second == *definition ? var : nullptr;
    }

    // One substitution pass over all equations; sets newDefinition when a rewritten equation has
    // a single variable on a side or still names a defined variable outside a cycle. Stopped leaves
    // every equation not eliminated so far, the one at hand included, as it is.
    //
    // The definitions are applied to an equation in the map's order, each once; only those whose
    // variable occurs in it are visited, so a pass costs the size of the equations and of what is
    // substituted into them, not the number of equations times the number of definitions.
    Pass substitute(Options& problem, const Substitution& s,
                    const std::unordered_set<IEntry*>& cyclic, std::unordered_set<IEntry*>& dropped,
                    size_t limit, bool& newDefinition) {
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
            if (IEntry* var = storedDefinition(e, s, cyclic)) {
                dropped.insert(var);
                continue;
            }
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
            if (eliminated)
                continue;
            // A definition met only after its place in the order waits for the next pass.
            auto waiting = [&](IEntry* x) {
                return x->isVariable() && s.count(x) != 0 && cyclic.count(x) == 0;
            };
            if (std::any_of(e.lhs.begin(), e.lhs.end(), waiting) ||
                std::any_of(e.rhs.begin(), e.rhs.end(), waiting))
                newDefinition = true;
            kept.push_back(std::move(e));
        }
        problem.equations = std::move(kept);
        return Pass::Completed;
    }
};

} // namespace Simplify
} // namespace Words

#endif
