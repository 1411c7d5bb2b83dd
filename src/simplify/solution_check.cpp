// Grounding the definitions the simplifiers found into a substitution without variables.
#include "simplify/solution_check.h"

#include <map>
#include <vector>

namespace Words {
namespace Simplify {

namespace {

enum class Mark { Open, Done };

// Depth-first, with a stack of its own so that chains of any length fit: a variable met again
// while it is open depends on itself.
bool resolve(IEntry* root, const Substitution& definitions, std::map<IEntry*, Mark>& marks,
             Substitution& ground) {
    struct Frame {
        IEntry* var;
        const Word* definition;
        std::size_t next; // the first symbol of the definition not yet in value
        Word value;
    };
    std::vector<Frame> stack;
    // Whether var is known now; false when it is open, or its definition is pushed.
    auto known = [&](IEntry* var, bool& cyclic) {
        auto mark = marks.find(var);
        if (mark != marks.end()) {
            cyclic = mark->second == Mark::Open;
            return !cyclic;
        }
        auto definition = definitions.find(var);
        if (definition == definitions.end()) {
            marks[var] = Mark::Done;
            ground[var] = Word();
            return true;
        }
        marks[var] = Mark::Open;
        stack.push_back({var, &definition->second, 0, Word()});
        return false;
    };
    bool cyclic = false;
    if (known(root, cyclic))
        return true;
    if (cyclic)
        return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.definition->characters()) {
            marks[frame.var] = Mark::Done;
            ground[frame.var] = std::move(frame.value);
            stack.pop_back();
            continue;
        }
        IEntry* symbol = frame.definition->entries[frame.next];
        if (!symbol->isVariable()) {
            if (frame.value.characters() + 1 > maxGroundLength)
                return false;
            frame.value.append(symbol);
            ++frame.next;
            continue;
        }
        if (!known(symbol, cyclic)) {
            if (cyclic)
                return false;
            continue; // its definition is on top now; frame may have moved
        }
        const Word& part = ground[symbol];
        if (frame.value.characters() + part.characters() > maxGroundLength)
            return false;
        frame.value.entries.insert(frame.value.entries.end(), part.begin(), part.end());
        ++frame.next;
    }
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
