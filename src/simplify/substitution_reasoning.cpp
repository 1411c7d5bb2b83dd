// Helpers of substitution reasoning: merging definitions, finding them, bounding growth.
#include "simplify/substitution_reasoning.h"

#include <algorithm>

namespace Words {
namespace Simplify {

bool mergeDefinition(Substitution& s, IEntry* var, const Word& word) {
    auto found = s.find(var);
    if (found == s.end()) {
        s.emplace(var, word);
        return true;
    }
    Word& stored = found->second;
    if (stored.containsVariable()) {
        stored = word;
        return true;
    }
    if (word.containsVariable())
        return true;
    return stored == word;
}

IEntry* definedVariable(const Equation& eq, const Word*& definition) {
    if (eq.rhs.characters() == 1 && eq.rhs[0]->isVariable()) {
        definition = &eq.lhs;
        return eq.rhs[0];
    }
    if (eq.lhs.characters() == 1 && eq.lhs[0]->isVariable()) {
        definition = &eq.rhs;
        return eq.lhs[0];
    }
    return nullptr;
}

void appendDefinitions(Options& problem, const Substitution& s) {
    for (const auto& [var, word] : s) {
        Equation eq;
        eq.lhs.append(var);
        eq.rhs = word;
        eq.ctx = &problem.context;
        problem.equations.push_back(std::move(eq));
    }
}

size_t growthLimit(const Options& problem) {
    size_t longest = 0;
    for (const Equation& eq : problem.equations)
        longest = std::max({longest, eq.lhs.characters(), eq.rhs.characters()});
    return std::max(minimumGrowthLimit, 4 * longest);
}

size_t substitutedLength(const Word& w, IEntry* var, const Word& replacement) {
    size_t occurrences = static_cast<size_t>(std::count(w.begin(), w.end(), var));
    return w.characters() - occurrences + occurrences * replacement.characters();
}

} // namespace Simplify
} // namespace Words
