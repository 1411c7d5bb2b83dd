#ifndef WORDS_NIELSEN_NORMAL_H
#define WORDS_NIELSEN_NORMAL_H

// Normal forms of systems of word equations. Normalising keeps the solutions exactly: common
// prefixes and suffixes of the two sides hold under every substitution, an equation with an empty
// side forces each variable of the other side to the empty word, an equation x = t with x not in
// t defines x (it is substituted away when that does not make the system longer), and a letter
// clash at either end, or a letter against an empty side, leaves no solution. The variables are
// then renamed by first occurrence after a renaming-independent ordering, so that equal systems
// up to renaming usually share one key.
//
// Memberships travel with a system as views: subject ∈ (automaton, state), the subject's word
// leading the automaton from that state into an accepting one. Normalising substitutes the
// empty and the defined variables in the subjects too, so the views keep their solutions; a
// leading letter is read by the automaton (the word a·w leads from q into acceptance exactly when
// w leads from δ(q, a)); a view whose state can no longer reach acceptance, or whose empty
// subject stands at a state that does not accept, leaves no solution; one with an empty subject
// at an accepting state holds always and goes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "automata/dfa.h"
#include "nielsen/problem.h"

namespace Words {
namespace Nielsen {

// subject ∈ the words leading automaton from state into acceptance; in a normalised system the
// subject starts with a variable.
struct View {
    Side subject;
    uint32_t automaton = 0;
    Automata::State state = 0;
    bool operator==(const View& o) const {
        return automaton == o.automaton && state == o.state && subject == o.subject;
    }
};

// The automata of a problem's memberships, with the states of each that can still accept.
struct ViewAutomata {
    explicit ViewAutomata(const std::vector<Automata::Dfa>& automata);
    const std::vector<Automata::Dfa>& automata;
    std::vector<std::vector<bool>> alive;
};

// A normalised system: no trivial equation, variables 0 .. variables-1 in order of first
// occurrence in the equations and then in the views.
struct System {
    std::vector<Equation> equations;
    std::vector<View> views;
    uint32_t variables = 0;

    size_t symbols() const; // on both sides of every equation
    bool solved() const { return equations.empty(); } // views may stay
};

using Key = std::vector<int32_t>;
Key keyOf(const System& system);

struct KeyHash {
    size_t operator()(const Key& key) const;
};

// What became of a variable of the input: the empty word, a variable of the normalised system,
// a free variable that occurs nowhere any more, or a word over the other input variables.
enum class Fate : uint8_t { Zero, Kept, Free, Defined };

struct SlotFate {
    Fate fate = Fate::Free;
    uint32_t index = 0; // the variable of the system for Kept, the free number for Free
};

struct Normalised {
    bool conflict = false; // no solution: a letter clash or a letter against an empty side
    System system;
    std::vector<SlotFate> slots;   // one per input variable
    uint32_t freed = 0;            // the number of Free slots
    std::vector<Side> definitions; // for Defined slots: over input variables and letters
};

// Whether one equation alone has no solution once trimmed: a letter against an empty side, or
// different letters at either end (normalising a system with it reports a conflict).
bool clashes(Equation equation);

// Normalises equations and views over the variables 0 .. slots-1; those marked in zero stand for
// the empty word already (they must not occur in the equations; in views they are dropped). Views
// need their automata.
Normalised normalise(std::vector<Equation> equations, uint32_t slots, std::vector<bool> zero = {},
                     std::vector<View> views = {}, const ViewAutomata* automata = nullptr);

} // namespace Nielsen
} // namespace Words

#endif
