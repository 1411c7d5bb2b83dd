#include "solvers/reach_check.h"

#include "words/linconstraint.h"

namespace Words {
namespace Reach {

namespace {

// Wide enough that no sum of coefficient times length of real words overflows.
__extension__ typedef __int128 Wide;

bool holds(Constraints::Constraint& constraint, const Substitution& substitution) {
    auto* linear = constraint.getLinconstraint();
    if (!linear)
        return false; // nothing else can be evaluated, so nothing else is claimed to hold
    Wide sum = 0;
    for (const auto& term : linear->lhs) {
        auto value = substitution.find(term.entry);
        const size_t length = value == substitution.end() ? 0 : value->second.characters();
        sum += static_cast<Wide>(term.number) * static_cast<Wide>(length);
    }
    return sum <= linear->rhs;
}

} // namespace

Word substitute(const Word& word, const Substitution& substitution, const IEntry* epsilon) {
    Word result;
    for (IEntry* entry : word) {
        if (entry == epsilon)
            continue;
        if (!entry->isVariable()) {
            result.append(entry);
            continue;
        }
        auto value = substitution.find(entry);
        if (value == substitution.end())
            continue;
        for (IEntry* letter : value->second)
            if (letter != epsilon)
                result.append(letter);
    }
    return result;
}

bool satisfies(const Options& problem, const Substitution& substitution) {
    const IEntry* epsilon = problem.context.getEpsilon();
    for (const auto& equation : problem.equations)
        if (substitute(equation.lhs, substitution, epsilon) !=
            substitute(equation.rhs, substitution, epsilon))
            return false;
    for (const auto& constraint : problem.constraints)
        if (!holds(*constraint, substitution))
            return false;
    return true;
}

} // namespace Reach
} // namespace Words
