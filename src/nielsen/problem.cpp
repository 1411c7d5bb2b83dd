// The whole-problem check of the Nielsen method's own representation; the adapter checks the
// translated answer once more against the problem as written.

#include "nielsen/problem.h"

namespace Words {
namespace Nielsen {

namespace {

__extension__ typedef __int128 Wide;

std::vector<Symbol> expand(const Side& side, const Assignment& assignment) {
    std::vector<Symbol> word;
    for (Symbol s : side) {
        if (!isVariable(s)) {
            word.push_back(s);
            continue;
        }
        const auto& value = assignment[variableOf(s)];
        word.insert(word.end(), value.begin(), value.end());
    }
    return word;
}

} // namespace

bool solves(const Problem& problem, const Assignment& assignment) {
    if (assignment.size() != problem.variables)
        return false;
    for (const auto& value : assignment)
        for (Symbol s : value)
            if (isVariable(s) || static_cast<uint32_t>(s) >= problem.letters)
                return false;
    for (const auto& equation : problem.equations)
        if (expand(equation.lhs, assignment) != expand(equation.rhs, assignment))
            return false;
    for (const auto& row : problem.constraints) {
        Wide sum = row.constant;
        for (size_t i = 0; i < row.coefficients.size() && i < assignment.size(); ++i)
            sum += static_cast<Wide>(row.coefficients[i]) * static_cast<Wide>(assignment[i].size());
        if (row.equality ? sum != 0 : sum < 0)
            return false;
    }
    for (const auto& m : problem.memberships) {
        if (m.automaton >= problem.automata.size())
            return false;
        const Automata::Dfa& dfa = problem.automata[m.automaton];
        Automata::State state = dfa.start;
        for (Symbol letter : expand(m.subject, assignment)) {
            if (static_cast<size_t>(letter) >= dfa.letters)
                return false;
            state = dfa.next[state][static_cast<size_t>(letter)];
        }
        if (!dfa.accepting[state])
            return false;
    }
    return true;
}

} // namespace Nielsen
} // namespace Words
