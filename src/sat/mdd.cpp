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

#include "sat/Main.h"

namespace Words {
namespace Solvers {
namespace SatEncoding {

namespace {

// A partial sum of coefficients (64 bits) times lengths (32 bits) over all variables needs more
// than 64 bits to stay exact.
__extension__ typedef __int128 Sum;
using State = std::pair<int, Sum>; // (level, partial sum); the root is (-1, 0)

int64_t coefficientOf(const std::map<int, int64_t>& coefficients, int variable) {
    auto it = coefficients.find(variable);
    return it == coefficients.end() ? 0 : it->second;
}

enum class Accept { Equal, AtMost };

// Builds the diagram; equation diagrams accept the sum == bound, constraint diagrams sum <= bound.
bool addMdd(Sat::SatSolver& solver, const std::map<int, int64_t>& coefficients, int64_t bound,
            Accept accept, StreamWrapper& out) {
    const int n = static_cast<int>(variableIndices.size());
    std::vector<Sum> c(n);
    std::vector<int> m(n);
    for (int j = 0; j < n; ++j) {
        c[j] = coefficientOf(coefficients, j);
        m[j] = maxPadding[j];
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

    std::map<State, Sat::Var> vars;
    for (const State& s : marked)
        vars[s] = solver.newVar(true);
    solver.addClause(Sat::mkLit(vars[root]));
    for (const State& s : accepting)
        solver.addClause(Sat::mkLit(vars[s]));

    Sat::LitVec clause;
    for (const State& s : marked) {
        const Sat::Lit self = Sat::mkLit(vars[s]);
        const int k = s.first + 1;
        if (k < n) {
            int markedSuccessors = 0;
            int lastLength = 0;
            for (int l = 0; l <= m[k]; ++l) {
                clause.clear();
                clause.push(~self);
                auto oneHot = oneHotEncoding.find(std::make_pair(k, l));
                if (oneHot != oneHotEncoding.end())
                    clause.push(~oneHot->second);
                else
                    std::cout << "Cannot find oneHot for variable " << k << " and value " << l
                              << std::endl;
                auto successor = vars.find(State(k, s.second + l * c[k]));
                if (successor != vars.end()) {
                    clause.push(Sat::mkLit(successor->second));
                    ++markedSuccessors;
                    lastLength = l;
                }
                if (!solver.addClause(clause))
                    out << "got false while adding a clause! " << '\n';
            }
            if (markedSuccessors == 1) {
                clause.clear();
                clause.push(~self);
                clause.push(oneHotEncoding[std::make_pair(k, lastLength)]);
                solver.addClause(clause);
            }
        } else {
            out << "adding unit clause! " << '\n';
            solver.addClause(self);
        }
    }
    return true;
}

} // namespace

void addLinearConstraint(const std::vector<std::pair<char, int64_t>>& terms, int64_t rhs) {
    std::map<int, int64_t> coefficients;
    for (const auto& term : terms) {
        auto it = variableIndices.find(term.first);
        int index;
        if (it != variableIndices.end()) {
            index = it->second;
        } else {
            // A variable of no stored equation still needs positions, a level and a value, or
            // its constraint would be dropped unmet.
            index = static_cast<int>(variableIndices.size());
            variableIndices[term.first] = index;
            index2Varible[index] = term.first;
        }
        coefficients[index] = term.second;
    }
    input_linears_lhs.push_back(std::move(coefficients));
    input_linears_rhs.push_back(rhs);
}

void getCoefficients(const std::string& lhs, const std::string& rhs,
                     std::map<int, int>& coefficients, int& constant) {
    for (char c : lhs) {
        if (isTerminalChar(c))
            ++constant;
        else
            --coefficients[variableIndices[c]];
    }
    for (char c : rhs) {
        if (isTerminalChar(c))
            --constant;
        else
            ++coefficients[variableIndices[c]];
    }
}

bool addSizeEqualityConstraint(Sat::SatSolver& solver, const std::string& lhs,
                               const std::string& rhs, StreamWrapper& out) {
    std::map<int, int> coefficients;
    int constant = 0;
    getCoefficients(lhs, rhs, coefficients, constant);
    return addMdd(solver, std::map<int, int64_t>(coefficients.begin(), coefficients.end()),
                  constant, Accept::Equal, out);
}

bool addLinearEqualityConstraint(Sat::SatSolver& solver, const std::map<int, int64_t>& coefficients,
                                 int64_t rhs, StreamWrapper& out) {
    return addMdd(solver, coefficients, rhs, Accept::AtMost, out);
}

} // namespace SatEncoding
} // namespace Solvers
} // namespace Words
