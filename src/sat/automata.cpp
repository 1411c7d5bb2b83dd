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

#include "sat/encoding.h"

namespace Words {
namespace Sat {

void reify_and(SatSolver& solver, Lit x, const LitVec& list, LitVec& clause) {
    for (Lit l : list) {
        clause.clear();
        clause.push_back(l);
        clause.push_back(~x);
        solver.addClause(clause);
    }
    clause.clear();
    for (Lit l : list)
        clause.push_back(~l);
    clause.push_back(x);
    solver.addClause(clause);
}

void reify_or(SatSolver& solver, Lit x, const LitVec& list, LitVec& clause) {
    for (Lit l : list) {
        clause.clear();
        clause.push_back(~l);
        clause.push_back(x);
        solver.addClause(clause);
    }
    clause.clear();
    for (Lit l : list)
        clause.push_back(l);
    clause.push_back(~x);
    solver.addClause(clause);
}

ColumnMap Encoding::buildColumns(const Side& side) const {
    const int symbols = sigmaSize + 1;
    ColumnMap columns(symbols);
    for (IEntry* symbol : side) {
        if (!symbol->isVariable()) {
            const int x = terminalIndex(symbol);
            columns.addColumn(&iteration.constantsVars[static_cast<size_t>(x) * symbols]);
        } else {
            const int v = variableIndex(symbol);
            const int positions = iteration.maxPadding[v];
            for (int p = 0; p < positions; ++p)
                columns.addColumn(&iteration.variableVars[v][static_cast<size_t>(p) * symbols]);
        }
    }
    return columns;
}

template <bool B>
void Encoding::encodeEquation(SatSolver& solver, const Side& lhs, const Side& rhs,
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
    iteration.stateTables.push_back(std::move(table));
    iteration.stateTableColumns.push_back(R + 1);
    iteration.stateTableRows.push_back(L + 1);
}

template void Encoding::encodeEquation<true>(SatSolver&, const Side&, const Side&, StreamWrapper&);
template void Encoding::encodeEquation<false>(SatSolver&, const Side&, const Side&, StreamWrapper&);

void Encoding::newEncoding(SatSolver& solver, int L, int R, const std::vector<int>& table,
                           const ColumnMap& left, const ColumnMap& right) const {
    const int width = R + 1;
    LitVec clause;
    auto add = [&](std::initializer_list<Lit> literals) {
        clause.clear();
        for (Lit l : literals)
            clause.push_back(l);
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

void Encoding::oldEncoding(SatSolver& solver, int L, int R, const std::vector<int>& table,
                           const ColumnMap& left, const ColumnMap& right,
                           StreamWrapper& out) const {
    const int width = R + 1;
    auto S = [&](int i, int j) { return mkLit(table[width * i + j]); };

    std::vector<int> match(table.size());
    LitVec pair;
    LitVec anyEqual;
    LitVec scratch;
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
                pair.push_back(mkLit(left.at(i, t)));
                pair.push_back(mkLit(right.at(j, t)));
                reify_and(solver, a, pair, scratch);
                anyEqual.push_back(a);
            }
            match[width * i + j] = solver.newVar();
            reify_or(solver, mkLit(match[width * i + j]), anyEqual, scratch);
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
            conjunction.push_back(l);
        reify_and(solver, x, conjunction, scratch);
        moves.push_back(x);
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
            reify_or(solver, S(i, j), moves, scratch);
        }
    }

    LitVec clause;
    for (int i = 1; i <= L; ++i) {
        for (int j = 0; j < R; ++j) {
            clause.clear();
            clause.push_back(~S(i - 1, j));
            clause.push_back(S(i, j));
            clause.push_back(S(i - 1, j + 1));
            clause.push_back(S(i, j + 1));
            solver.addClause(clause);
        }
    }

    for (int m : match)
        solver.setDecisionVar(m, false);
}

} // namespace Sat
} // namespace Words
