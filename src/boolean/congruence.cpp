// Congruence closure over word equations (see congruence.h).
//
// Why a goal it finds is a theorem: each class the closure forms holds words equal in every
// model of the equations used. Two sides of one equation are equal; a variable and each side it
// is put into a class with stand for equal words; and two sequences of items that agree item by
// item, each variable replaced by one variable of its class, denote the same word, since
// concatenation is a function of its parts. So by induction over the merges every class holds
// equal words, and a goal whose sides reach one class holds in every model of those equations.

#include "boolean/congruence.h"

#include <map>
#include <numeric>
#include <string>

namespace Words {
namespace Boolean {

using Smtlib::Equation;
using Smtlib::Item;

namespace {

class Closure {
  public:
    explicit Closure(std::size_t strings) : parent(strings), leastVariable(strings) {
        std::iota(parent.begin(), parent.end(), 0);
        std::iota(leastVariable.begin(), leastVariable.end(), 0);
    }

    // Merges the sides of the equations to their fixpoint.
    void close(const std::vector<const Equation*>& equations) {
        for (bool changed = true; changed;) {
            changed = false;
            for (const Equation* e : equations)
                changed = merge(node(e->lhs), node(e->rhs)) || changed;
        }
    }

    bool same(const std::vector<Item>& a, const std::vector<Item>& b) {
        return find(node(a)) == find(node(b));
    }

  private:
    std::size_t find(std::size_t n) {
        while (parent[n] != n) {
            parent[n] = parent[parent[n]];
            n = parent[n];
        }
        return n;
    }

    bool merge(std::size_t a, std::size_t b) {
        a = find(a);
        b = find(b);
        if (a == b)
            return false;
        if (b < a)
            std::swap(a, b);
        parent[b] = a;
        leastVariable[a] = std::min(leastVariable[a], leastVariable[b]);
        return true;
    }

    // The node of a side: a variable's own, else the node of its sequence with every variable
    // replaced by its class's least variable.
    std::size_t node(const std::vector<Item>& side) {
        if (side.size() == 1 && !side[0].isLetter())
            return side[0].constantIndex();
        std::vector<Item> canonical;
        canonical.reserve(side.size());
        for (const Item& item : side)
            canonical.push_back(
                item.isLetter() ? item : Item::constant(leastVariable[find(item.constantIndex())]));
        if (canonical.size() == 1 && !canonical[0].isLetter())
            return canonical[0].constantIndex();
        auto [it, isNew] = sequences.emplace(Smtlib::keyOf(canonical), parent.size());
        if (isNew) {
            parent.push_back(parent.size());
            leastVariable.push_back(noVariable);
        }
        return it->second;
    }

    static constexpr std::size_t noVariable = ~std::size_t(0);
    std::vector<std::size_t> parent;
    std::vector<std::size_t> leastVariable; // per root; noVariable for a class of sequences
    std::map<std::string, std::size_t> sequences;
};

bool holds(const std::vector<const Equation*>& equations, const Equation& goal,
           std::size_t strings) {
    Closure closure(strings);
    closure.close(equations);
    return closure.same(goal.lhs, goal.rhs);
}

} // namespace

std::optional<std::vector<std::size_t>> congruentBy(const std::vector<Equation>& equations,
                                                    const Equation& goal, std::size_t strings) {
    std::vector<std::size_t> kept(equations.size());
    std::iota(kept.begin(), kept.end(), 0);
    auto holdsWith = [&](const std::vector<std::size_t>& chosen) {
        std::vector<const Equation*> used;
        for (std::size_t i : chosen)
            used.push_back(&equations[i]);
        return holds(used, goal, strings);
    };
    if (!holdsWith(kept))
        return std::nullopt;
    // Leave out each equation the rest does without.
    for (std::size_t i = kept.size(); i-- > 0;) {
        std::vector<std::size_t> rest = kept;
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        if (holdsWith(rest))
            kept = std::move(rest);
    }
    return kept;
}

} // namespace Boolean
} // namespace Words
