// Equation automata. Both sides of an equation are unrolled into columns, one per terminal and
// one per letter position of each variable occurrence, and a table of states S(i, j) is laid over
// the column boundaries. From the true corner (0, 0) a path of true states moves diagonally over
// two columns holding the same symbol, down over left padding and right over right padding, so
// the letters read on the left equal those read on the right. The new encoding forces this path
// forward from (0, 0); with the equal side lengths that the length diagram already demands, it
// reads every letter of both sides. The old encoding defines each state as reachable by one of its
// incoming moves and forces the far corner (L, R). A solution gives such a path in both, so no
// solution within the bounds is lost.

#include <boost/format.hpp>

#include "sat/Main.h"

namespace Words {
namespace Solvers {
namespace SatEncoding {

using Sat::Lit;
using Sat::LitVec;
using Sat::mkLit;

void reify_and(Sat::SatSolver& solver, Lit x, LitVec& list) {
    static LitVec clause;
    for (int i = 0; i < list.size(); ++i) {
        clause.clear();
        clause.push(list[i]);
        clause.push(~x);
        solver.addClause(clause);
    }
    clause.clear();
    for (int i = 0; i < list.size(); ++i)
        clause.push(~list[i]);
    clause.push(x);
    solver.addClause(clause);
}

void reify_or(Sat::SatSolver& solver, Lit x, LitVec& list) {
    static LitVec clause;
    for (int i = 0; i < list.size(); ++i) {
        clause.clear();
        clause.push(~list[i]);
        clause.push(x);
        solver.addClause(clause);
    }
    clause.clear();
    for (int i = 0; i < list.size(); ++i)
        clause.push(list[i]);
    clause.push(~x);
    solver.addClause(clause);
}

ColumnMap buildColumns(const std::string& side) {
    const int symbols = sigmaSize + 1;
    ColumnMap columns(symbols);
    std::vector<int> column(symbols);
    for (char c : side) {
        if (isTerminalChar(c)) {
            const int x = terminalIndices.at(c);
            for (int t = 0; t < symbols; ++t)
                column[t] = constantsVars[std::make_pair(x, t)];
            columns.addColumn(column.data());
        } else {
            const int v = variableIndices.at(c);
            const int positions = maxPadding[v];
            for (int p = 0; p < positions; ++p) {
                for (int t = 0; t < symbols; ++t)
                    column[t] = variableVars[std::make_pair(std::make_pair(v, p), t)];
                columns.addColumn(column.data());
            }
        }
    }
    return columns;
}

template <bool B>
void encodeEquation(Sat::SatSolver& solver, std::string& lhs, std::string& rhs,
                    StreamWrapper& out) {
    const ColumnMap left = buildColumns(lhs);
    const int L = left.columns();
    if (out.enabled())
        out << boost::format("Done with first part, have %1% many columns") % L << '\n';
    const ColumnMap right = buildColumns(rhs);
    const int R = right.columns();
    if (out.enabled())
        out << boost::format("creating table of size %1% x %2%") % L % R << '\n';

    std::vector<int> table(static_cast<size_t>(L + 1) * (R + 1));
    for (int i = 0; i <= L; ++i)
        for (int j = 0; j <= R; ++j)
            table[(R + 1) * i + j] = solver.newVar();
    solver.addClause(mkLit(table[0]));
    solver.addClause(mkLit(table[(R + 1) * L + R]));

    if (B)
        newEncoding(solver, L, R, table, left, right);
    else
        oldEncoding(solver, L, R, table, left, right, out);

    for (int state : table)
        solver.setDecisionVar(state, false);
    stateTables.push_back(std::move(table));
    stateTableColumns.push_back(R + 1);
    stateTableRows.push_back(L + 1);
}

template void encodeEquation<true>(Sat::SatSolver&, std::string&, std::string&, StreamWrapper&);
template void encodeEquation<false>(Sat::SatSolver&, std::string&, std::string&, StreamWrapper&);

void newEncoding(Sat::SatSolver& solver, int L, int R, std::vector<int>& table,
                 const ColumnMap& left, const ColumnMap& right) {
    const int width = R + 1;
    LitVec clause;
    auto add = [&](std::initializer_list<Lit> literals) {
        clause.clear();
        for (Lit l : literals)
            clause.push(l);
        solver.addClause(clause);
    };
    for (int i = 0; i < L; ++i) {
        const Lit padL = mkLit(left.at(i, sigmaSize));
        for (int j = 0; j < R; ++j) {
            const Lit s = mkLit(table[width * i + j]);
            const Lit dn = mkLit(table[width * (i + 1) + j]);
            const Lit dg = mkLit(table[width * (i + 1) + j + 1]);
            const Lit rt = mkLit(table[width * i + j + 1]);
            const Lit padR = mkLit(right.at(j, sigmaSize));

            add({~s, dn, dg, rt});
            add({~s, ~dn, ~dg});
            add({~s, ~dn, ~rt});
            add({~s, ~dg, ~dn});
            add({~s, ~dg, ~rt});
            add({~s, ~rt, ~dg});
            add({~s, ~rt, ~dn});
            add({~s, ~padL, padR, dn});
            add({~s, padL, ~dn});
            add({~s, padL, ~padR, rt});
            add({~s, padR, ~rt});
            add({~s, ~padL, ~padR, dg});
            for (int t = 0; t <= sigmaSize; ++t) {
                const Lit l = mkLit(left.at(i, t));
                const Lit r = mkLit(right.at(j, t));
                add({~s, ~dg, ~l, r});
                add({~s, ~dg, l, ~r});
            }
            if (j != 0 && i > 0)
                add({~dg, rt, dn, s});
        }
    }
}

void oldEncoding(Sat::SatSolver& solver, int L, int R, std::vector<int>& table,
                 const ColumnMap& left, const ColumnMap& right, StreamWrapper& out) {
    const int width = R + 1;
    auto S = [&](int i, int j) { return mkLit(table[width * i + j]); };

    std::vector<int> match(table.size());
    LitVec pair;
    LitVec anyEqual;
    for (int i = 0; i <= L; ++i) {
        for (int j = 0; j <= R; ++j) {
            if (i == L || j == R) {
                match[width * i + j] = solver.newVar();
                solver.addClause(~mkLit(match[width * i + j]));
                continue;
            }
            anyEqual.clear();
            for (int t = 0; t <= sigmaSize; ++t) {
                const Lit a = mkLit(solver.newVar());
                pair.clear();
                pair.push(mkLit(left.at(i, t)));
                pair.push(mkLit(right.at(j, t)));
                reify_and(solver, a, pair);
                anyEqual.push(a);
            }
            match[width * i + j] = solver.newVar();
            reify_or(solver, mkLit(match[width * i + j]), anyEqual);
        }
    }
    auto M = [&](int i, int j) { return mkLit(match[width * i + j]); };

    if (out.enabled())
        out << boost::format(
                   "Have automaton size %1% times %2% and created %3% many state variables") %
                   L % R % table.size()
            << '\n';

    LitVec moves;
    LitVec conjunction;
    auto move = [&](std::initializer_list<Lit> literals) {
        const Lit x = mkLit(solver.newVar());
        conjunction.clear();
        for (Lit l : literals)
            conjunction.push(l);
        reify_and(solver, x, conjunction);
        moves.push(x);
    };
    for (int i = 0; i <= L; ++i) {
        for (int j = 0; j <= R; ++j) {
            if (i == 0 && j == 0)
                continue;
            moves.clear();
            if (i >= 1 && j >= 1)
                move({S(i - 1, j - 1), M(i - 1, j - 1)});
            if (i >= 1)
                move({S(i - 1, j), ~M(i - 1, j), mkLit(left.at(i - 1, sigmaSize))});
            if (j >= 1)
                move({S(i, j - 1), ~M(i, j - 1), mkLit(right.at(j - 1, sigmaSize))});
            reify_or(solver, S(i, j), moves);
        }
    }

    LitVec clause;
    for (int i = 1; i <= L; ++i) {
        for (int j = 0; j < R; ++j) {
            clause.clear();
            clause.push(~S(i - 1, j));
            clause.push(S(i, j));
            clause.push(S(i - 1, j + 1));
            clause.push(S(i, j + 1));
            solver.addClause(clause);
        }
    }

    for (int m : match)
        solver.setDecisionVar(m, false);
}

} // namespace SatEncoding
} // namespace Solvers
} // namespace Words
