// Helpers of substitution reasoning: merging definitions, finding them, bounding growth.
#include "simplify/substitution_reasoning.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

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

Equation definitionEquation(IEntry* var, const Word& word, Context& ctx) {
    Equation eq;
    eq.lhs.append(var);
    eq.rhs = word;
    eq.ctx = &ctx;
    return eq;
}

void appendDefinitions(Options& problem, const Substitution& s) {
    for (const auto& [var, word] : s)
        problem.equations.push_back(definitionEquation(var, word, problem.context));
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

// Tarjan's strongly connected components, with an explicit stack: a chain of definitions may be
// as long as the problem. Components are completed after every component they lead to, so a
// component is marked when it has two members, a member names itself, or an entry of it names a
// marked variable.
std::unordered_set<IEntry*> cyclicDefinitions(const Substitution& s) {
    struct Visit {
        size_t index = 0;
        size_t lowlink = 0;
        bool onStack = false;
    };
    std::unordered_map<IEntry*, Visit> visits;
    visits.reserve(s.size());
    std::vector<IEntry*> component;
    std::unordered_set<IEntry*> cyclic;
    size_t counter = 0;
    // A frame: the variable and the position in its entry's word still to look at.
    std::vector<std::pair<Substitution::const_iterator, size_t>> frames;
    for (auto root = s.begin(); root != s.end(); ++root) {
        if (visits.count(root->first) != 0)
            continue;
        auto open = [&](Substitution::const_iterator entry) {
            Visit& v = visits[entry->first];
            v.index = v.lowlink = ++counter;
            v.onStack = true;
            component.push_back(entry->first);
            frames.emplace_back(entry, 0);
        };
        open(root);
        while (!frames.empty()) {
            auto& [entry, at] = frames.back();
            IEntry* var = entry->first;
            const Word& word = entry->second;
            if (at < word.characters()) {
                IEntry* next = word[at++];
                if (next == var) {
                    cyclic.insert(var);
                    continue;
                }
                auto nextEntry = s.find(next);
                if (nextEntry == s.end())
                    continue;
                auto seen = visits.find(next);
                if (seen == visits.end())
                    open(nextEntry); // invalidates entry and at
                else if (seen->second.onStack)
                    visits[var].lowlink = std::min(visits[var].lowlink, seen->second.index);
                continue;
            }
            Visit& v = visits[var];
            if (v.lowlink == v.index) {
                size_t first = component.size();
                while (component[first - 1] != var)
                    --first;
                // Every entry this component leads to outside it is judged already.
                bool cycle = component.size() - first + 1 > 1;
                for (size_t i = first - 1; i < component.size() && !cycle; ++i) {
                    const Word& member = s.find(component[i])->second;
                    cycle = std::any_of(member.begin(), member.end(),
                                        [&](IEntry* x) { return cyclic.count(x) != 0; });
                }
                for (size_t i = first - 1; i < component.size(); ++i) {
                    visits[component[i]].onStack = false;
                    if (cycle)
                        cyclic.insert(component[i]);
                }
                component.resize(first - 1);
            }
            const size_t lowlink = v.lowlink;
            frames.pop_back();
            if (!frames.empty()) {
                Visit& parent = visits[frames.back().first->first];
                parent.lowlink = std::min(parent.lowlink, lowlink);
            }
        }
    }
    return cyclic;
}

} // namespace Simplify
} // namespace Words
