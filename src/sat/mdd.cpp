// Length diagrams. A layered decision diagram over the variables in index order restricts the
// lengths the one-hot literals may select: a state is a level and the partial weighted sum of the
// lengths chosen so far, equal sums share a state, and only states on a path from the root to an
// accepting state get a SAT variable. The root is true and every chosen length must lead from a
// true state to a true marked state, so a model's lengths satisfy the length equation of a word
// equation (its sides are equally long) or keep the weighted sum of a linear constraint within
// its bound; every length choice within the bounds that does so is a path, so none is lost.

#include <iostream>
#include <set>

#include <boost/format.hpp>

#include "sat/encoding.h"

namespace Words {
namespace Sat {

namespace {

// A partial sum of coefficients (64 bits) times lengths (32 bits) over all variables needs more
// than 64 bits to stay exact.
__extension__ typedef __int128 Sum;
using State = std::pair<int, Sum>; // (level, partial sum); the root is (-1, 0)

int64_t coefficientOf(const std::vector<int64_t>& coefficients, int variable) {
    return static_cast<size_t>(variable) < coefficients.size() ? coefficients[variable] : 0;
}

enum class Accept { Equal, AtMost };

} // namespace

// Builds the diagram; equation diagrams accept the sum == bound, constraint diagrams sum <= bound.
bool Encoding::addMdd(SatSolver& solver, const OneHotLengths& oneHotEncoding,
                      const std::vector<int64_t>& coefficients, int64_t bound, bool equal,
                      StreamWrapper& out) const {
    const Accept accept = equal ? Accept::Equal : Accept::AtMost;
    const int n = numberOfVariables();
    std::vector<Sum> c(n);
    std::vector<int> m(n);
    for (int j = 0; j < n; ++j) {
        c[j] = coefficientOf(coefficients, j);
        m[j] = iteration.maxPadding[j];
    }

    const State root(-1, 0);
    std::set<State> states{root};
    std::set<State> accepting;
    // Without variables the root is the last level.
    if (n == 0 && accept == Accept::AtMost && 0 <= bound)
        accepting.insert(root);
    std::vector<Sum> previous{0};
    for (int j = 0; j < n; ++j) {
        std::set<Sum> next;
        for (Sum v : previous) {
            for (int l = 0; l <= m[j]; ++l) {
                const Sum w = v + l * c[j];
                next.insert(w);
                states.insert(State(j, w));
                if (accept == Accept::AtMost && j == n - 1 && w <= bound)
                    accepting.insert(State(j, w));
            }
        }
        previous.assign(next.begin(), next.end());
    }
    if (out.enabled())
        out << boost::format("Created %d states for MDD! ") % states.size() << '\n';

    if (accept == Accept::Equal) {
        const State target(n - 1, bound);
        if (states.count(target) == 0)
            return false;
        accepting.insert(target);
    } else if (accepting.empty()) {
        return false;
    }

    std::set<State> marked(accepting.begin(), accepting.end());
    std::vector<State> work(accepting.begin(), accepting.end());
    for (size_t next = 0; next < work.size(); ++next) {
        const State s = work[next];
        const int j = s.first;
        if (j < 0)
            continue;
        for (int l = 0; l <= m[j]; ++l) {
            const State p(j - 1, s.second - l * c[j]);
            if (states.count(p) != 0 && marked.insert(p).second)
                work.push_back(p);
        }
    }
    if (out.enabled()) {
        if (accept == Accept::Equal)
            out << boost::format("have %1% marked states!") % marked.size() << '\n';
        else
            out << boost::format("have %1% marked states for linear constraint MDD!") %
                       marked.size()
                << '\n';
    }

    auto oneHot = [&](int v, int k) -> const Lit* {
        const auto& lengths = oneHotEncoding[v];
        return k >= 0 && static_cast<size_t>(k) < lengths.size() ? &lengths[k] : nullptr;
    };
    std::map<State, Var> vars;
    for (const State& s : marked)
        vars[s] = solver.newVar(true);
    solver.addClause(mkLit(vars[root]));
    for (const State& s : accepting)
        solver.addClause(mkLit(vars[s]));

    LitVec clause;
    for (const State& s : marked) {
        const Lit self = mkLit(vars[s]);
        const int k = s.first + 1;
        if (k < n) {
            int markedSuccessors = 0;
            int lastLength = 0;
            for (int l = 0; l <= m[k]; ++l) {
                clause.clear();
                clause.push_back(~self);
                if (const Lit* length = oneHot(k, l))
                    clause.push_back(~*length);
                else
                    std::cout << "Cannot find oneHot for variable " << k << " and value " << l
                              << std::endl;
                auto successor = vars.find(State(k, s.second + l * c[k]));
                if (successor != vars.end()) {
                    clause.push_back(mkLit(successor->second));
                    ++markedSuccessors;
                    lastLength = l;
                }
                if (!solver.addClause(clause))
                    out << "got false while adding a clause! " << '\n';
            }
            if (markedSuccessors == 1) {
                clause.clear();
                clause.push_back(~self);
                clause.push_back(*oneHot(k, lastLength));
                solver.addClause(clause);
            }
        } else {
            out << "adding unit clause! " << '\n';
            solver.addClause(self);
        }
    }
    return true;
}

void Encoding::addLinearConstraint(const std::vector<std::pair<IEntry*, int64_t>>& terms,
                                   int64_t rhs) {
    std::vector<int64_t> coefficients;
    for (const auto& term : terms) {
        // A variable of no stored equation still needs positions, a level and a value, or its
        // constraint would be dropped unmet.
        const size_t index = static_cast<size_t>(numberVariable(term.first));
        if (index >= coefficients.size())
            coefficients.resize(index + 1, 0);
        coefficients[index] = term.second;
    }
    input_linears_lhs.push_back(std::move(coefficients));
    input_linears_rhs.push_back(rhs);
}

void Encoding::getCoefficients(const Side& lhs, const Side& rhs, std::map<int, int>& coefficients,
                               int& constant) const {
    for (IEntry* symbol : lhs) {
        if (symbol->isVariable())
            --coefficients[variableIndex(symbol)];
        else
            ++constant;
    }
    for (IEntry* symbol : rhs) {
        if (symbol->isVariable())
            ++coefficients[variableIndex(symbol)];
        else
            --constant;
    }
}

bool Encoding::addSizeEqualityConstraint(SatSolver& solver, const Side& lhs, const Side& rhs,
                                         StreamWrapper& out) {
    std::map<int, int> coefficients;
    int constant = 0;
    getCoefficients(lhs, rhs, coefficients, constant);
    std::vector<int64_t> dense(static_cast<size_t>(numberOfVariables()), 0);
    for (const auto& entry : coefficients)
        dense[static_cast<size_t>(entry.first)] = entry.second;
    return addMdd(solver, iteration.oneHotEncoding, dense, constant, true, out);
}

bool Encoding::addLinearEqualityConstraint(SatSolver& solver,
                                           const std::vector<int64_t>& coefficients, int64_t rhs,
                                           StreamWrapper& out) {
    return addMdd(solver, iteration.oneHotEncoding, coefficients, rhs, false, out);
}

} // namespace Sat
} // namespace Words
