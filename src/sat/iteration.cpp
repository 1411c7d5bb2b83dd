// One iteration of the SAT method: every variable gets a fixed number of letter positions, each
// holding exactly one terminal or the padding symbol, with padding only followed by padding; the
// length indicators, the length diagrams and the equation automata are added over these letters.
// A model therefore spells a value of at most that many letters for every variable, and the
// substitution read from it solves every equation and length constraint; conversely every such
// substitution within the bounds is a model, so an iteration without model proves that there is
// no solution within its bounds. An equation whose letters cannot balance within the bounds
// (letter_counts.cpp) ends the iteration before any letter is encoded, as a length diagram
// without an accepting path does (with diagnostics, only after the iteration was encoded,
// searched and reported as without the check). A search that runs long takes turns with the
// length-first search (length_first.cpp), which is exact for the same bounds; whichever answers
// first ends the iteration, so a short search keeps the model it finds alone. An iteration past
// bound 1 whose encoding would pass the memory budget by its estimate (budget.cpp) is not built
// and decides nothing.

#include <chrono>
#include <limits>
#include <sstream>

#include <boost/format.hpp>

#include "sat/encoding.h"
#include "sat/length_first.h"

namespace Words {
namespace Sat {

using Solvers::Result;

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The next turn's budget, kept clear of overflow.
long doubled(long budget) {
    return budget > std::numeric_limits<long>::max() / 2 ? budget : 2 * budget;
}

} // namespace

void Encoding::writePropagationDump(const SatSolver& solver, StreamWrapper& out) const {
    const auto& stateTables = iteration.stateTables;
    long seen = 0;
    long all = 0;
    for (size_t k = 0; k < stateTables.size(); ++k) {
        const int rows = iteration.stateTableRows[k];
        const int columns = iteration.stateTableColumns[k];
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

void Encoding::writeModelDump(const SatSolver& solver, StreamWrapper& out) const {
    const auto& stateTables = iteration.stateTables;
    for (size_t k = 0; k < stateTables.size(); ++k) {
        const int rows = iteration.stateTableRows[k];
        const int columns = iteration.stateTableColumns[k];
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < columns; ++j) {
                switch (solver.modelValue(stateTables[k][columns * i + j])) {
                case Value::True:
                    out << "*";
                    break;
                case Value::False:
                    out << " ";
                    break;
                case Value::Undefined:
                    out << "?";
                    break;
                }
            }
            out << "|" << i << '\n';
        }
        out << '\n';
    }
}

void Encoding::readSubstitution(const SatSolver& solver, Substitution& substitution) const {
    substitution.clear();
    const int n = numberOfVariables();
    for (int v = 0; v < n; ++v) {
        Word word;
        const int positions = iteration.maxPadding[v];
        for (int p = 0; p < positions; ++p)
            for (int t = 0; t < sigmaSize; ++t)
                if (solver.modelValue(letter(v, p, t)) == Value::True)
                    word.append(index2Terminal[t]);
        substitution[index2Varible[v]] = std::move(word);
    }
}

void Encoding::beginIteration(SatSolver& solver, int bound) {
    iteration = Iteration();
    iteration.globalMaxPadding = bound;
    iteration.maxPadding.assign(static_cast<size_t>(numberOfVariables()), bound);
    iteration.trueConst = solver.newVar();
    solver.addClause(mkLit(iteration.trueConst));
    iteration.falseConst = solver.newVar();
    solver.addClause(~mkLit(iteration.falseConst));
}

template <bool B>
Result Encoding::iterate(unsigned long bound, Substitution& substitution,
                         Solvers::Timing::Keeper& timings, std::ostream* diagnostics,
                         IterationStatistics& stats) {
    const int n = numberOfVariables();
    StreamWrapper out(diagnostics);

    SatSolver solver(library, stop);
    bool balanced = true;
    std::string unbalancedLine; // of the letter counts, written after the report
    auto record = [&](Result result) {
        if (!balanced && result != Result::HasSolution) {
            out << unbalancedLine;
            result = Result::NoSolutionWithinBounds;
        }
        stats.library = solver.library();
        stats.variables = solver.nVars();
        stats.clauses = solver.nClauses();
        stats.result = result;
        return result;
    };
    beginIteration(solver, static_cast<int>(bound));

    for (size_t k = 0; k < input_equations_lhs.size(); ++k)
        sharpenBounds(input_equations_lhs[k], input_equations_rhs[k], out);

    const EncodingSize estimate = estimateIteration<B>();
    stats.estimatedBytes = estimate.bytes(library);
    stats.estimatedClauses = estimate.clauses;
    // Bound 1 always runs: there is no smaller encoding, and the estimate is high where
    // terminals fix many literals.
    if (memoryBudgetMiB != 0 && bound > 1 &&
        stats.estimatedBytes > static_cast<double>(memoryBudgetMiB) * 1048576.0) {
        out << "the encoding would take " << static_cast<long>(stats.estimatedBytes / 1048576.0)
            << " MiB, past the budget of " << memoryBudgetMiB << " MiB" << '\n';
        stats.overBudget = true;
        return record(Result::Undecided);
    }

    const auto encodingStart = std::chrono::steady_clock::now();
    {
        Solvers::Timing::Timer encodingTimer(timings, "Encoding ");
        if (out.enabled())
            for (int v = 0; v < n; ++v)
                out << "bound for " << index2Varible[v]->getRepr() << ": "
                    << iteration.maxPadding[v] << '\n';

        // An equation whose letters cannot balance ends the iteration at once; with diagnostics
        // the iteration is still encoded, searched and reported in full, and the check's line
        // follows that report. Its verdict stands either way.
        std::ostringstream balanceText;
        StreamWrapper balanceOut(out.enabled() ? &balanceText : nullptr);
        for (size_t k = 0; k < input_equations_lhs.size() && balanced; ++k)
            balanced =
                lettersCanBalance(input_equations_lhs[k], input_equations_rhs[k], balanceOut);
        unbalancedLine = balanceText.str();
        if (!balanced && !out.enabled()) {
            stats.encodingMilliseconds = millisecondsSince(encodingStart);
            return record(Result::NoSolutionWithinBounds);
        }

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

    Value answer;
    const auto solvingStart = std::chrono::steady_clock::now();
    {
        Solvers::Timing::Timer solvingTimer(timings, "Solving");
        answer = searchInTurns(solver, substitution, stats);
    }
    stats.solvingMilliseconds = millisecondsSince(solvingStart);

    if (out.enabled())
        writePropagationDump(solver, out);
    if (answer != Value::True)
        return record(Result::Undecided);

    if (stats.byLengths) {
        out << "the length-first search found the model after " << stats.lengthVectors
            << " length vectors" << '\n';
        return record(Result::HasSolution);
    }
    readSubstitution(solver, substitution);
    if (out.enabled())
        writeModelDump(solver, out);
    return record(Result::HasSolution);
}

Value Encoding::searchInTurns(SatSolver& solver, Substitution& substitution,
                              IterationStatistics& stats) {
    if (turns.alone < 0)
        return solver.solve();
    if (turns.alone > 0) {
        const Value answer = solver.solve(turns.alone);
        if (answer != Value::Undefined)
            return answer;
    }
    LengthFirstSearch lengthFirst(*this);
    long wholeTurn = turns.wholeTurn;
    long lengthTurn = turns.lengthTurn;
    for (;;) {
        const Value found = lengthFirst.search(lengthTurn, substitution);
        stats.lengthVectors = lengthFirst.lengthVectors();
        if (found != Value::Undefined) {
            stats.lengthFirstDecided = true;
            stats.byLengths = found == Value::True;
            return found;
        }
        if (!lengthFirst.usable())
            return solver.solve();
        if (wholeTurn > 0) {
            const Value answer = solver.solve(wholeTurn);
            if (answer != Value::Undefined)
                return answer;
        }
        wholeTurn = doubled(wholeTurn);
        lengthTurn = doubled(lengthTurn);
    }
}

void Encoding::addLetters(SatSolver& solver) {
    const int n = numberOfVariables();
    const int symbols = sigmaSize + 1;
    iteration.constantsVars.resize(static_cast<size_t>(symbols) * symbols);
    for (int i = 0; i < symbols; ++i) {
        for (int j = 0; j < symbols; ++j) {
            const int var = solver.newVar();
            iteration.constantsVars[static_cast<size_t>(i) * symbols + j] = var;
            solver.addClause(mkLit(var, i != j));
        }
    }

    iteration.variableVars.resize(static_cast<size_t>(n));
    for (int v = 0; v < n; ++v) {
        const int positions = iteration.maxPadding[v];
        auto& letters = iteration.variableVars[v];
        letters.resize(static_cast<size_t>(std::max(positions, 0)) * symbols);
        for (int p = 0; p < positions; ++p)
            for (int t = 0; t < symbols; ++t)
                letters[static_cast<size_t>(p) * symbols + t] = solver.newVar();
        LitVec clause;
        for (int p = 0; p + 1 < positions; ++p) {
            clause.clear();
            clause.push_back(~mkLit(letter(v, p, sigmaSize)));
            clause.push_back(mkLit(letter(v, p + 1, sigmaSize)));
            solver.addClause(clause);
        }
    }

    LitVec clause;
    std::vector<Lit> position(symbols);
    for (int v = 0; v < n; ++v) {
        const int positions = iteration.maxPadding[v];
        for (int p = 0; p < positions; ++p) {
            for (int t = 0; t < symbols; ++t)
                position[t] = mkLit(letter(v, p, t));
            for (int t = 0; t < symbols; ++t) {
                for (int t2 = t + 1; t2 < symbols; ++t2) {
                    clause.clear();
                    clause.push_back(~position[t]);
                    clause.push_back(~position[t2]);
                    solver.addClause(clause);
                }
            }
            clause.clear();
            for (int t = 0; t < symbols; ++t)
                clause.push_back(position[t]);
            solver.addClause(clause);
        }
    }
}

void Encoding::addOneHotEncoding(SatSolver& solver) {
    const int n = numberOfVariables();
    auto& oneHotEncoding = iteration.oneHotEncoding;
    oneHotEncoding.assign(static_cast<size_t>(n), {});
    LitVec list;
    LitVec scratch;
    for (int v = 0; v < n; ++v) {
        const int positions = iteration.maxPadding[v];
        auto& lengths = oneHotEncoding[v];
        if (positions <= 0) {
            // Without letter variables the variable is empty.
            lengths.push_back(mkLit(iteration.trueConst));
            continue;
        }
        lengths.push_back(mkLit(letter(v, 0, sigmaSize)));
        for (int k = 1; k < positions; ++k) {
            const Lit y = mkLit(solver.newVar());
            list.clear();
            list.push_back(mkLit(letter(v, k, sigmaSize)));
            list.push_back(~mkLit(letter(v, k - 1, sigmaSize)));
            reify_and(solver, y, list, scratch);
            lengths.push_back(y);
        }
        lengths.push_back(~mkLit(letter(v, positions - 1, sigmaSize)));
    }
    // A bound sharpened below 0 leaves the clause empty: no length is possible.
    for (int v = 0; v < n; ++v) {
        const int positions = iteration.maxPadding[v];
        list.clear();
        for (int k = 0; k <= positions; ++k)
            list.push_back(oneHotEncoding[v][k]);
        solver.addClause(list);
    }
}

template <bool B>
Result Encoding::runSolver(unsigned long bound, Substitution& substitution,
                           Solvers::Timing::Keeper& timings, std::ostream* diagnostics) {
    IterationStatistics stats{static_cast<int>(bound), 0, 0, 0.0, 0.0, Result::Undecided};
    Result result = translateOutOfMemory(
        [&] { return iterate<B>(bound, substitution, timings, diagnostics, stats); });
    iterationStatistics.push_back(stats);
    return result;
}

template Result Encoding::runSolver<true>(unsigned long, Substitution&, Solvers::Timing::Keeper&,
                                          std::ostream*);
template Result Encoding::runSolver<false>(unsigned long, Substitution&, Solvers::Timing::Keeper&,
                                           std::ostream*);

} // namespace Sat
} // namespace Words
