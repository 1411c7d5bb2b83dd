// Independent parts. A system whose equations fall into groups without common variables, under
// length conditions that are the product of their projections on the groups (no condition links
// two groups), has a solution exactly when each group has one within its projection: the
// solutions combine freely. Each group is then searched on its own, as a search of its own over
// the group with the projection as its base, which keeps the parts from multiplying each
// other's systems. The node is decided when one part has no solution (then neither has the
// node, so its conditions may subsume later visits like an expanded node's) or when every part
// has one (then their lengths together are lengths of the node, and the solution is rebuilt
// from there). A part that ends undecided leaves the node undecided.

#include <algorithm>
#include <numeric>

#include "nielsen/node.h"

namespace Words {
namespace Nielsen {

namespace {

// The group of each variable, joined through the equations.
std::vector<uint32_t> groupsOf(const System& system) {
    std::vector<uint32_t> parent(system.variables);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](uint32_t v) {
        while (parent[v] != v)
            v = parent[v] = parent[parent[v]];
        return v;
    };
    for (const auto& e : system.equations) {
        int64_t first = -1;
        for (const Side* side : {&e.lhs, &e.rhs})
            for (Symbol s : *side) {
                if (!isVariable(s))
                    continue;
                const uint32_t v = find(variableOf(s));
                if (first < 0)
                    first = v;
                else
                    parent[v] = find(static_cast<uint32_t>(first));
            }
    }
    std::vector<uint32_t> group(system.variables);
    for (uint32_t v = 0; v < system.variables; ++v)
        group[v] = find(v);
    return group;
}

uint32_t firstVariable(const Equation& e) {
    for (const Side* side : {&e.lhs, &e.rhs})
        for (Symbol s : *side)
            if (isVariable(s))
                return variableOf(s);
    return 0; // a normalised equation always has one
}

} // namespace

bool Search::split(size_t id) {
    const Node& node = *nodes[id];
    const size_t n = node.system.variables;
    if (node.system.equations.size() < 2)
        return false;
    const std::vector<uint32_t> group = groupsOf(node.system);
    std::vector<uint32_t> roots;
    for (const auto& e : node.system.equations) {
        const uint32_t g = group[firstVariable(e)];
        if (std::find(roots.begin(), roots.end(), g) == roots.end())
            roots.push_back(g);
    }
    if (roots.size() < 2)
        return false;

    Conjunction conjunction;
    conjunction.node = id;
    std::vector<Lia::Set> projections;
    try {
        const Lia::Set& context = contextOf(id);
        Lia::Set product = Lia::Set::universe(*library, n);
        for (uint32_t root : roots) {
            std::vector<uint32_t> dims;
            for (uint32_t v = 0; v < n; ++v)
                if (group[v] == root)
                    dims.push_back(v);
            // The group's dimensions first, then the others; the others quantified away.
            Lia::AffineMap order{n, std::vector<Lia::AffineExpr>(n)};
            std::vector<bool> inGroup(n, false);
            for (uint32_t v : dims)
                inGroup[v] = true;
            size_t next = 0;
            for (int pass = 0; pass < 2; ++pass)
                for (uint32_t v = 0; v < n; ++v)
                    if (inGroup[v] == (pass == 0)) {
                        order.targets[v].add(next++, 1);
                    }
            Lia::Set projection = context.preimage(order).projectOut(dims.size(), n - dims.size());
            Lia::AffineMap select{n, std::vector<Lia::AffineExpr>(dims.size())};
            for (size_t j = 0; j < dims.size(); ++j) {
                select.targets[j].add(dims[j], 1);
            }
            product = product.intersect(projection.preimage(select));
            projections.push_back(std::move(projection));
            conjunction.dims.push_back(std::move(dims));
        }
        // The context always lies in the product of its projections; equal, nothing links them.
        if (!product.isSubsetOf(context))
            return false;
    } catch (const Lia::QuotaExceeded&) {
        return false; // not known to be a product: searched as one system
    }

    for (size_t p = 0; p < roots.size(); ++p) {
        const std::vector<uint32_t>& dims = conjunction.dims[p];
        std::vector<uint32_t> index(n, 0);
        for (size_t j = 0; j < dims.size(); ++j)
            index[dims[j]] = static_cast<uint32_t>(j);
        Problem part;
        part.letters = problem.letters;
        part.variables = static_cast<uint32_t>(dims.size());
        for (const auto& e : node.system.equations) {
            if (group[firstVariable(e)] != roots[p])
                continue;
            Equation renamed = e;
            for (Side* side : {&renamed.lhs, &renamed.rhs})
                for (Symbol& s : *side)
                    if (isVariable(s))
                        s = variableSymbol(index[variableOf(s)]);
            part.equations.push_back(std::move(renamed));
        }
        conjunction.parts.push_back(
            std::make_unique<Search>(std::move(part), settings, *library, projections[p]));
        conjunction.outcomes.push_back(Outcome::BudgetSpent);
    }
    conjunctions.push_back(std::move(conjunction));
    ++stats.split;
    return true;
}

void Search::stepConjunction() {
    const size_t at = conjunctionTurn % conjunctions.size();
    Conjunction& c = conjunctions[at];
    // The parts take turns too.
    size_t k = c.turn % c.parts.size();
    while (c.outcomes[k] != Outcome::BudgetSpent)
        k = (k + 1) % c.parts.size();
    c.turn = k + 1;
    c.outcomes[k] = c.parts[k]->run(1);

    const bool dead = c.outcomes[k] == Outcome::Unsat;
    const bool open = std::count(c.outcomes.begin(), c.outcomes.end(), Outcome::BudgetSpent) > 0;
    if (!dead && open)
        return;
    if (dead) {
        ++stats.prunedByLengths;
        record(c.node);
    } else if (std::all_of(c.outcomes.begin(), c.outcomes.end(),
                           [](Outcome o) { return o == Outcome::Sat; })) {
        std::vector<int64_t> point(nodes[c.node]->system.variables, 0);
        for (size_t p = 0; p < c.parts.size(); ++p) {
            const Assignment& words = c.parts[p]->solution();
            for (size_t j = 0; j < c.dims[p].size(); ++j)
                point[c.dims[p][j]] = static_cast<int64_t>(words[j].size());
        }
        if (buildSolution(c.node, point)) {
            final = Outcome::Sat;
        } else {
            gaveUp = true;
            ++stats.unresolved;
        }
    } else {
        gaveUp = true; // a part ended undecided
    }
    for (const auto& part : c.parts)
        addStatistics(partStats, part->statistics());
    conjunctions.erase(conjunctions.begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace Nielsen
} // namespace Words
