// A node whose equations are solved but whose views (memberships) remain. Why its "no solution"
// is sound: each view u_1···u_n ∈ (A, q_0) is read by the complete deterministic automaton A,
// and an assignment meets it exactly when the run from q_0 over the word of u_1···u_n ends
// accepting. That run passes one state q_k after each part, so the node's solutions are
// partitioned by the sequences of those states: a letter fixes its q_k, a variable u_k takes
// the piece "leads A from q_(k-1) to q_k", and the last state must accept. Every sequence whose
// states can still accept is tried. For a chosen sequence each variable is bound only by its own
// pieces, whose product is a regular language L_x, and by the node's length conditions; words
// exist exactly when some point of those conditions has each |x| in the exact length set of L_x
// (automata/lengths.h), since L_x then has a word of that length. A sequence is dropped only when
// a product is empty or no such point exists; a passed budget gives the node up instead.

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "automata/dfa.h"
#include "nielsen/node.h"
#include "regular/decide.h"

namespace Words {
namespace Nielsen {

namespace {

constexpr size_t mostChoices = 100000;    // sequences of states over all views of one node
constexpr size_t mostProductStates = 100000;
constexpr size_t mostLengthSteps = 200000;

class OutOfChoices {};

// "the variable's word leads the automaton from `from` to `to`"
struct Piece {
    uint32_t automaton;
    Automata::State from, to;
    bool operator<(const Piece& o) const {
        return std::tie(automaton, from, to) < std::tie(o.automaton, o.from, o.to);
    }
};

class ViewSplit {
  public:
    ViewSplit(const System& system, const std::vector<Automata::Dfa>& automata,
              const std::vector<std::vector<bool>>& alive)
        : system(system), automata(automata), alive(alive), pieces(system.variables) {}

    // Calls leaf with the product of each variable's pieces, for every sequence of states whose
    // products are all non-empty, until leaf says stop.
    template <typename Leaf> bool search(size_t view, size_t position, Automata::State state,
                                         Leaf& leaf) {
        if (view == system.views.size())
            return leaf(products());
        const View& v = system.views[view];
        const Automata::Dfa& dfa = automata[v.automaton];
        if (position == 0)
            state = v.state;
        if (!alive[v.automaton][state])
            return false;
        if (position == v.subject.size())
            return dfa.accepting[state] && search(view + 1, 0, 0, leaf);
        const Symbol s = v.subject[position];
        if (!isVariable(s))
            return search(view, position + 1, dfa.next[state][static_cast<size_t>(s)], leaf);
        const uint32_t x = variableOf(s);
        std::vector<bool> reach(dfa.states(), false);
        std::vector<Automata::State> work{state};
        reach[state] = true;
        while (!work.empty()) {
            const Automata::State t = work.back();
            work.pop_back();
            for (Automata::State u : dfa.next[t])
                if (!reach[u]) {
                    reach[u] = true;
                    work.push_back(u);
                }
        }
        for (Automata::State q = 0; q < dfa.states(); ++q) {
            if (!reach[q] || !alive[v.automaton][q])
                continue;
            if (++choices > mostChoices)
                throw OutOfChoices();
            pieces[x].push_back({v.automaton, state, q});
            const bool done = productOf(x) && search(view, position + 1, q, leaf);
            pieces[x].pop_back();
            if (done)
                return true;
        }
        return false;
    }

  private:
    const Automata::Dfa* productOf(uint32_t x) {
        std::vector<Piece> key = pieces[x];
        std::sort(key.begin(), key.end());
        auto known = memo.find(key);
        if (known == memo.end()) {
            std::vector<Automata::Constraint> factors;
            for (const Piece& p : key) {
                std::vector<bool> target(automata[p.automaton].states(), false);
                target[p.to] = true;
                factors.push_back({&automata[p.automaton], p.from, std::move(target)});
            }
            Automata::Dfa d =
                Automata::product(factors, automata[key[0].automaton].letters, mostProductStates);
            std::optional<Automata::Dfa> kept;
            if (!Automata::isEmpty(d))
                kept = std::move(d);
            known = memo.emplace(std::move(key), std::move(kept)).first;
        }
        return known->second ? &*known->second : nullptr;
    }

    std::vector<const Automata::Dfa*> products() {
        std::vector<const Automata::Dfa*> out;
        for (uint32_t x = 0; x < system.variables; ++x)
            out.push_back(pieces[x].empty() ? nullptr : productOf(x));
        return out;
    }

    const System& system;
    const std::vector<Automata::Dfa>& automata;
    const std::vector<std::vector<bool>>& alive;
    std::vector<std::vector<Piece>> pieces; // per variable of the system
    std::map<std::vector<Piece>, std::optional<Automata::Dfa>> memo;
    size_t choices = 0;
};

} // namespace

bool Search::decideViews(size_t id) {
    const System& system = nodes[id]->system;
    const size_t dims = system.variables;
    bool solved = false;
    bool open = false; // a sequence whose words could not be made
    auto leaf = [&](const std::vector<const Automata::Dfa*>& products) {
        Lia::Set space = contextOf(id);
        for (size_t x = 0; x < dims && !space.isEmpty(); ++x)
            if (products[x]) // every variable of a solved system is in some view
                space = space.intersect(Regular::lengthSetOf(
                    *library, Automata::lengths(*products[x], mostLengthSteps), x, dims));
        if (space.isEmpty())
            return false;
        std::optional<std::vector<int64_t>> point = space.lexmin();
        if (!point)
            point = space.samplePoint();
        Assignment words(dims);
        bool made = point.has_value();
        for (size_t x = 0; made && x < dims; ++x) {
            if (!products[x]) {
                made = (*point)[x] == 0;
                continue;
            }
            if (static_cast<uint64_t>((*point)[x]) > settings.positionLimit) {
                made = false;
                break;
            }
            auto letters = Automata::lettersOfLength(
                *products[x], static_cast<uint64_t>((*point)[x]), mostLengthSteps);
            made = letters.has_value();
            if (made)
                words[x].assign(letters->begin(), letters->end());
        }
        if (made && buildFromWords(id, *point, std::move(words))) {
            solved = true;
            return true;
        }
        open = true; // this sequence has solutions that were not turned into words
        return true;
    };
    try {
        ViewSplit split(system, problem.automata, viewAutomata->alive);
        split.search(0, 0, 0, leaf);
    } catch (const OutOfChoices&) {
        open = true;
    } catch (const Automata::BudgetExceeded&) {
        open = true;
    }
    if (open && !solved) {
        gaveUp = true;
        ++stats.unresolved;
    }
    return solved;
}

} // namespace Nielsen
} // namespace Words
