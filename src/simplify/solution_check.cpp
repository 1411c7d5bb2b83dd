#include "simplify/solution_check.h"

#include <map>

#include "words/linconstraint.h"

namespace Words {
namespace Solvers {

namespace {

enum class Mark { Open, Done };

// Depth-first: a variable met again while it is open depends on itself.
bool resolve(IEntry* var, const Substitution& definitions, std::map<IEntry*, Mark>& marks,
             Substitution& ground) {
    auto mark = marks.find(var);
    if (mark != marks.end())
        return mark->second == Mark::Done;
    auto definition = definitions.find(var);
    if (definition == definitions.end()) {
        marks[var] = Mark::Done;
        ground[var] = Word();
        return true;
    }
    marks[var] = Mark::Open;
    Word value;
    for (IEntry* symbol : definition->second) {
        if (symbol->isVariable()) {
            if (!resolve(symbol, definitions, marks, ground))
                return false;
            const Word& part = ground[symbol];
            if (value.characters() + part.characters() > maxGroundLength)
                return false;
            value.entries.insert(value.entries.end(), part.begin(), part.end());
        } else {
            if (value.characters() + 1 > maxGroundLength)
                return false;
            value.append(symbol);
        }
    }
    marks[var] = Mark::Done;
    ground[var] = std::move(value);
    return true;
}

// Values are at most maxGroundLength long, so 128 bits hold every product and the sum exactly.
__extension__ typedef __int128 Wide;

bool holds(const Constraints::LinearConstraint& c, const Substitution& ground) {
    Wide sum = 0;
    for (const auto& term : c.lhs) {
        auto value = ground.find(term.entry);
        size_t length = value == ground.end() ? 0 : value->second.characters();
        sum += Wide(term.number) * Wide(length);
    }
    return sum <= Wide(c.rhs);
}

} // namespace

bool groundSubstitution(const Substitution& definitions, const Context& ctx, Substitution& ground) {
    ground.clear();
    std::map<IEntry*, Mark> marks;
    for (IEntry* var : ctx.getVariableAlphabet())
        if (!resolve(var, definitions, marks, ground))
            return false;
    for (const auto& entry : definitions)
        if (!resolve(entry.first, definitions, marks, ground))
            return false;
    return true;
}

Word applySubstitution(const Word& w, const Substitution& ground) {
    Word value;
    for (IEntry* symbol : w) {
        if (!symbol->isVariable()) {
            value.append(symbol);
            continue;
        }
        auto found = ground.find(symbol);
        if (found != ground.end())
            value.entries.insert(value.entries.end(), found->second.begin(), found->second.end());
    }
    return value;
}

bool satisfies(const Options& problem, const Substitution& ground) {
    for (const Equation& eq : problem.equations)
        if (applySubstitution(eq.lhs, ground) != applySubstitution(eq.rhs, ground))
            return false;
    for (const auto& constraint : problem.constraints) {
        const auto* linear = constraint ? constraint->getLinconstraint() : nullptr;
        if (linear == nullptr || !holds(*linear, ground))
            return false;
    }
    return true;
}

} // namespace Solvers
} // namespace Words
