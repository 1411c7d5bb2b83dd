// The translation of adapter.h. A constraint term on a terminal counts its length as zero, as
// the whole-problem check does; a constraint the method cannot express (not linear, or a
// coefficient without a negation in 64 bits) makes the translation incomplete.
//
// A membership's automaton reads minterms; over the problem's letters it reads each letter as
// its minterm. Refuting over these letters alone is exact when every minterm holds a letter of
// the problem: a solution over any characters keeps the problem's letters and can write each
// other character as a letter of its minterm, which leaves the equations' letters, every length
// and every automaton's run as they were. Otherwise the translation is incomplete.

#include "nielsen/adapter.h"

#include <algorithm>
#include <limits>

#include "automata/dfa.h"
#include "words/linconstraint.h"

namespace Words {
namespace Nielsen {

Translation translate(const Options& options) {
    Translation t;
    const Context& context = options.context;
    const IEntry* epsilon = context.getEpsilon();
    std::vector<int32_t> letterOf(context.nbTerms(), -1);
    for (Terminal* terminal : context.getTerminalAlphabet()) {
        if (terminal == epsilon)
            continue;
        letterOf[terminal->getIndex()] = static_cast<int32_t>(t.letters.size());
        t.letters.push_back(terminal);
    }
    for (Variable* variable : context.getVariableAlphabet())
        t.variables.push_back(variable);
    t.problem.letters = static_cast<uint32_t>(t.letters.size());
    t.problem.variables = static_cast<uint32_t>(t.variables.size());

    auto symbolOf = [&](IEntry* entry, Side& side) {
        if (entry == epsilon)
            return;
        if (entry->isVariable())
            side.push_back(variableSymbol(static_cast<uint32_t>(entry->getIndex())));
        else
            side.push_back(letterOf[entry->getIndex()]);
    };
    for (const auto& equation : options.equations) {
        Equation e;
        for (IEntry* entry : equation.lhs)
            symbolOf(entry, e.lhs);
        for (IEntry* entry : equation.rhs)
            symbolOf(entry, e.rhs);
        t.problem.equations.push_back(std::move(e));
    }

    // sum of number * |entry| <= rhs  becomes  rhs - sum of number * |entry| >= 0.
    for (const auto& constraint : options.constraints) {
        if (t.problem.variables > mostVariables) {
            t.complete = false; // the search gives up on it anyway
            break;
        }
        auto* linear = constraint ? constraint->getLinconstraint() : nullptr;
        if (!linear) {
            t.complete = false;
            continue;
        }
        Lia::Row row;
        row.coefficients.assign(t.problem.variables, 0);
        row.constant = linear->rhs;
        for (const auto& term : linear->lhs) {
            if (!term.entry->isVariable())
                continue;
            int64_t& c = row.coefficients[term.entry->getIndex()];
            if (term.number == std::numeric_limits<int64_t>::min() ||
                __builtin_sub_overflow(c, term.number, &c)) {
                t.complete = false;
                break;
            }
        }
        t.problem.constraints.push_back(std::move(row));
    }

    for (const auto& membership : options.memberships) {
        const Automata::Dfa& dfa = *membership.automaton;
        const Automata::Alphabet& alphabet = *membership.alphabet;
        std::vector<bool> covered(alphabet.size(), false);
        Automata::Dfa over;
        over.letters = t.letters.size();
        over.start = dfa.start;
        over.accepting = dfa.accepting;
        over.next.assign(dfa.states(), std::vector<Automata::State>(t.letters.size()));
        for (size_t l = 0; l < t.letters.size(); ++l) {
            const char32_t c = t.letters[l]->getTerminal()->codePoint;
            if (c > Automata::largestCodePoint) {
                // No automaton reads it: a word with it meets nothing, so it leads to a sink.
                const auto sink = static_cast<Automata::State>(dfa.states());
                if (over.next.size() == sink) {
                    over.next.emplace_back(t.letters.size(), sink);
                    over.accepting.push_back(false);
                }
                for (auto& row : over.next)
                    row[l] = sink;
                continue;
            }
            const size_t m = alphabet.mintermOf(c);
            covered[m] = true;
            for (Automata::State s = 0; s < dfa.states(); ++s)
                over.next[s][l] = dfa.next[s][m];
        }
        if (std::find(covered.begin(), covered.end(), false) != covered.end())
            t.complete = false;
        Membership m;
        m.automaton = static_cast<uint32_t>(t.problem.automata.size());
        for (IEntry* entry : membership.subject)
            symbolOf(entry, m.subject);
        t.problem.automata.push_back(std::move(over));
        t.problem.memberships.push_back(std::move(m));
    }
    return t;
}

Substitution toSubstitution(const Translation& translation, const Assignment& words) {
    Substitution substitution;
    for (size_t v = 0; v < translation.variables.size(); ++v) {
        Word word;
        if (v < words.size())
            for (Symbol letter : words[v])
                word.append(translation.letters[static_cast<size_t>(letter)]);
        substitution.emplace(translation.variables[v], std::move(word));
    }
    return substitution;
}

} // namespace Nielsen
} // namespace Words
