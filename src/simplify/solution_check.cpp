// Grounding the definitions the simplifiers found into a substitution without variables.
#include "simplify/solution_check.h"

#include <map>

namespace Words {
namespace Simplify {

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

} // namespace Simplify
} // namespace Words
