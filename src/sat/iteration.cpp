// One iteration of the SAT method: every variable gets a fixed number of letter positions, each
// holding exactly one terminal or the padding symbol, with padding only followed by padding; the
// length indicators, the length diagrams and the equation automata are added over these letters.
// A model therefore spells a value of at most that many letters for every variable, and the
// substitution read from it solves every equation and length constraint; conversely every such
// substitution within the bounds is a model, so an iteration without model proves that there is
// no solution within its bounds.

#include <chrono>

#include <boost/format.hpp>

#include "sat/Main.h"

namespace Words {
namespace Solvers {
namespace SatEncoding {

using Sat::Lit;
using Sat::LitVec;
using Sat::mkLit;

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

int letter(int v, int p, int t) {
    return variableVars[std::make_pair(std::make_pair(v, p), t)];
}

void writePropagationDump(const Sat::SatSolver& solver, StreamWrapper& out) {
    long seen = 0;
    long all = 0;
    for (size_t k = 0; k < stateTables.size(); ++k) {
        const int rows = stateTableRows[k];
        const int columns = stateTableColumns[k];
        out << "print a " << rows << " x " << columns << " matrix..." << '\n';
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                ++all;
                if (solver.wasPropagated(stateTables[k][columns * i + j])) {
                    ++seen;
                    out << "*";
                } else {
                    out << " ";
                }
            }
            out << "|" << i << '\n';
        }
    }
    out << boost::format("saw %1% out of %2% state variables! ") % seen % all << '\n';
}

void writeModelDump(const Sat::SatSolver& solver, StreamWrapper& out) {
    for (size_t k = 0; k < stateTables.size(); ++k) {
        const int rows = stateTableRows[k];
        const int columns = stateTableColumns[k];
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                switch (solver.modelValue(stateTables[k][columns * i + j])) {
                case Sat::Value::True:
                    out << "*";
                    break;
                case Sat::Value::False:
                    out << " ";
                    break;
                case Sat::Value::Undefined:
                    out << "?";
                    break;
                }
            }
            out << "|" << i << '\n';
        }
        out << '\n';
    }
}

void readSubstitution(const Sat::SatSolver& solver, const Context& context,
                      Substitution& substitution) {
    substitution.clear();
    const int n = static_cast<int>(variableIndices.size());
    for (int v = 0; v < n; ++v) {
        Word word;
        const int positions = maxPadding[v];
        for (int p = 0; p < positions; ++p)
            for (int t = 0; t < sigmaSize; ++t)
                if (solver.modelValue(letter(v, p, t)) == Sat::Value::True)
                    word.append(context.findSymbol(index2Terminal[t]));
        substitution[context.findSymbol(index2Varible[v])] = std::move(word);
    }
}

template <bool B>
Result iterate(unsigned long bound, const Context& context, Substitution& substitution,
               Timing::Keeper& timings, std::ostream* diagnostics, IterationStatistics& stats) {
    const int b = static_cast<int>(bound);
    const int n = static_cast<int>(variableIndices.size());
    StreamWrapper out(diagnostics);

    clear();
    globalMaxPadding = b;
    for (int v = 0; v < n; ++v)
        maxPadding[v] = b;

    Sat::SatSolver solver;
    auto record = [&](Result result) {
        stats.variables = solver.nVars();
        stats.clauses = solver.nClauses();
        stats.result = result;
        return result;
    };
    trueConst = solver.newVar();
    solver.addClause(mkLit(trueConst));
    falseConst = solver.newVar();
    solver.addClause(~mkLit(falseConst));

    for (size_t k = 0; k < input_equations_lhs.size(); ++k)
        sharpenBounds(input_equations_lhs[k], input_equations_rhs[k], out);

    const auto encodingStart = std::chrono::steady_clock::now();
    {
        Timing::Timer encodingTimer(timings, "Encoding ");
        index2Terminal[sigmaSize] = '_';
        if (out.enabled())
            for (int v = 0; v < n; ++v)
                out << "bound for " << index2Varible[v] << ": " << maxPadding[v] << '\n';

        addLetters(solver);
        addOneHotEncoding(solver);

        for (size_t k = 0; k < input_equations_lhs.size(); ++k) {
            if (!addSizeEqualityConstraint(solver, input_equations_lhs[k], input_equations_rhs[k],
                                           out)) {
                stats.encodingMilliseconds = millisecondsSince(encodingStart);
                return record(Result::NoSolutionWithinBounds);
            }
        }
        for (size_t k = 0; k < input_linears_lhs.size(); ++k) {
            if (!addLinearEqualityConstraint(solver, input_linears_lhs[k], input_linears_rhs[k],
                                             out)) {
                stats.encodingMilliseconds = millisecondsSince(encodingStart);
                return record(Result::NoSolutionWithinBounds);
            }
        }

        for (size_t k = 0; k < input_equations_lhs.size(); ++k)
            encodeEquation<B>(solver, input_equations_lhs[k], input_equations_rhs[k], out);
    }
    stats.encodingMilliseconds = millisecondsSince(encodingStart);

    if (!solver.simplify())
        return record(Result::NoSolutionWithinBounds);

    Sat::Value answer;
    const auto solvingStart = std::chrono::steady_clock::now();
    {
        Timing::Timer solvingTimer(timings, "Solving");
        answer = solver.solve();
    }
    stats.solvingMilliseconds = millisecondsSince(solvingStart);

    if (out.enabled())
        writePropagationDump(solver, out);
    if (answer != Sat::Value::True)
        return record(Result::Undecided);

    readSubstitution(solver, context, substitution);
    if (out.enabled())
        writeModelDump(solver, out);
    return record(Result::HasSolution);
}

} // namespace

void addLetters(Sat::SatSolver& solver) {
    const int n = static_cast<int>(variableIndices.size());
    const int symbols = sigmaSize + 1;
    for (int i = 0; i < symbols; ++i) {
        for (int j = 0; j < symbols; ++j) {
            const int var = solver.newVar();
            constantsVars[std::make_pair(i, j)] = var;
            solver.addClause(mkLit(var, i != j));
        }
    }

    for (int v = 0; v < n; ++v) {
        const int positions = maxPadding[v];
        for (int p = 0; p < positions; ++p)
            for (int t = 0; t < symbols; ++t)
                variableVars[std::make_pair(std::make_pair(v, p), t)] = solver.newVar();
        LitVec clause;
        for (int p = 0; p + 1 < positions; ++p) {
            clause.clear();
            clause.push(~mkLit(letter(v, p, sigmaSize)));
            clause.push(mkLit(letter(v, p + 1, sigmaSize)));
            solver.addClause(clause);
        }
    }

    LitVec clause;
    std::vector<Lit> position(symbols);
    for (int v = 0; v < n; ++v) {
        const int positions = maxPadding[v];
        for (int p = 0; p < positions; ++p) {
            for (int t = 0; t < symbols; ++t)
                position[t] = mkLit(letter(v, p, t));
            for (int t = 0; t < symbols; ++t) {
                for (int t2 = t + 1; t2 < symbols; ++t2) {
                    clause.clear();
                    clause.push(~position[t]);
                    clause.push(~position[t2]);
                    solver.addClause(clause);
                }
            }
            clause.clear();
            for (int t = 0; t < symbols; ++t)
                clause.push(position[t]);
            solver.addClause(clause);
        }
    }
}

void addOneHotEncoding(Sat::SatSolver& solver) {
    const int n = static_cast<int>(variableIndices.size());
    LitVec list;
    for (int v = 0; v < n; ++v) {
        const int positions = maxPadding[v];
        if (positions <= 0) {
            // Without letter variables the variable is empty.
            oneHotEncoding[std::make_pair(v, 0)] = mkLit(trueConst);
            continue;
        }
        oneHotEncoding[std::make_pair(v, 0)] = mkLit(letter(v, 0, sigmaSize));
        for (int k = 1; k < positions; ++k) {
            const Lit y = mkLit(solver.newVar());
            list.clear();
            list.push(mkLit(letter(v, k, sigmaSize)));
            list.push(~mkLit(letter(v, k - 1, sigmaSize)));
            reify_and(solver, y, list);
            oneHotEncoding[std::make_pair(v, k)] = y;
        }
        oneHotEncoding[std::make_pair(v, positions)] = ~mkLit(letter(v, positions - 1, sigmaSize));
    }
    for (int v = 0; v < n; ++v) {
        const int positions = maxPadding[v];
        list.clear();
        for (int k = 0; k <= positions; ++k)
            list.push(oneHotEncoding[std::make_pair(v, k)]);
        solver.addClause(list);
    }
}

template <bool B>
Result runSolver(unsigned long bound, const Context& context, Substitution& substitution,
                 Timing::Keeper& timings, std::ostream* diagnostics) {
    IterationStatistics stats{static_cast<int>(bound), 0, 0, 0.0, 0.0, Result::Undecided};
    Result result = Sat::translateOutOfMemory(
        [&] { return iterate<B>(bound, context, substitution, timings, diagnostics, stats); });
    iterationStatistics.push_back(stats);
    return result;
}

template Result runSolver<true>(unsigned long, const Context&, Substitution&, Timing::Keeper&,
                                std::ostream*);
template Result runSolver<false>(unsigned long, const Context&, Substitution&, Timing::Keeper&,
                                 std::ostream*);

} // namespace SatEncoding
} // namespace Solvers
} // namespace Words
