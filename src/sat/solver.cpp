// The driver of the SAT method. It hands the equations and constraints to the encoding state and
// runs one iteration per length bound, 1, 4, 9, ..., until one finds a model. Each iteration is
// exact for its bounds, so a model is a solution and the first bound that admits a solution ends
// the loop; trimming and the trivial cases decided up front keep the solutions of the problem.

#include "sat/solver.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <boost/format.hpp>

#include "sat/satlib.h"
#include "solvers/methods.h"
#include "solvers/relay.h"
#include "words/linconstraint.h"

namespace Words {
namespace Sat {

using Solvers::Result;

template <bool B> Result Solver<B>::Solve(Options& options, Solvers::MessageRelay& relay) {
    return translateOutOfMemory([&] { return solve(options, relay); });
}

namespace {

// Hands the equations and constraints of options to encoding. Undecided with ready set: the
// iterations are to run; otherwise the answer of the set-up (Undecided: the method gives up).
Result prepareEncoding(Options& options, const Solvers::Settings& settings, Encoding& encoding,
                       long& symbolCount, bool& ready, Solvers::MessageRelay& relay,
                       bool diagnostics) {
    ready = false;
    relay.pushMessage("SatSolver Ready");
    if (!options.memberships.empty()) {
        relay.pushMessage("The SAT method does not encode memberships");
        return Result::Undecided;
    }
    if (!options.context.conformsToConventions()) {
        relay.pushMessage("Context does not conform to Upper/Lower-case convention");
        return Result::Undecided;
    }

    encoding.library = settings.satLibrary;
    encoding.turns = settings.satTurns;
    encoding.memoryBudgetMiB = settings.satMemory;
    std::vector<Side> lefts;
    std::vector<Side> rights;
    IEntry* const epsilon = options.context.getEpsilon();
    IEntry* dummy = nullptr;
    symbolCount = 0;
    // The empty-word terminal stands for nothing, so it is left out of the stored sides.
    auto side = [&](const Word& word) {
        Side symbols;
        symbols.reserve(word.characters());
        for (IEntry* entry : word) {
            if (entry == epsilon)
                continue;
            symbols.push_back(entry);
            if (!dummy && entry->isTerminal())
                dummy = entry;
        }
        symbolCount += static_cast<long>(word.characters());
        return symbols;
    };
    for (const Equation& equation : options.equations) {
        lefts.push_back(side(equation.lhs));
        rights.push_back(side(equation.rhs));
    }

    const Result setup = encoding.setupSolverMain(lefts, rights);
    // Equations that all hold still leave the length constraints to be met.
    if (setup != Result::Undecided &&
        !(setup == Result::HasSolution && !options.constraints.empty()))
        return setup;

    // Each length constraint is kept and encoded over every variable: beyond this many pairs of a
    // constraint and a variable the encoding alone would outgrow the problem many times over.
    constexpr size_t mostConstraintEntries = 20000000;
    const size_t variables = std::max<size_t>(options.context.getVariableAlphabet().size(), 1);
    if (options.constraints.size() > mostConstraintEntries / variables) {
        if (diagnostics)
            relay.pushMessage("Too many length constraints over too many variables, given up");
        return Result::Undecided;
    }
    for (const auto& constraint : options.constraints) {
        Constraints::LinearConstraint* linear = constraint->getLinconstraint();
        if (!linear) {
            relay.pushMessage("Only Lineary Constraints are supported");
            return Result::Undecided;
        }
        if (!dummy) {
            relay.pushMessage("Missing Dummy Variable");
            return Result::Undecided;
        }
        std::vector<std::pair<IEntry*, int64_t>> terms;
        for (const auto& term : linear->lhs)
            terms.emplace_back(term.entry, term.number);
        encoding.addLinearConstraint(terms, linear->rhs);
    }
    // Trimming may have removed every terminal; a constraint that asks for letters then needs one.
    if (!encoding.input_linears_lhs.empty() && encoding.sigmaSize == 0)
        encoding.readSymbols(Side{dummy});
    ready = true;
    return Result::Undecided;
}

// The length bound of iteration i.
int lengthBoundOf(unsigned long i) {
    return static_cast<int>(static_cast<double>(i) * static_cast<double>(i));
}

} // namespace

template <bool B> Result Solver<B>::solve(Options& options, Solvers::MessageRelay& relay) {
    statistics.clear();
    Solvers::Settings settings;
    settings.satLibrary = library;
    settings.satTurns = turns;
    settings.satMemory = memoryBudgetMiB;
    Encoding encoding;
    long symbolCount = 0;
    bool ready = false;
    const Result setup =
        prepareEncoding(options, settings, encoding, symbolCount, ready, relay, diagnosticsEnabled);
    if (!ready)
        return setup;

    Solvers::Timing::Timer overall(timings, "Overall Solving Time");
    int n = static_cast<int>(bound);
    if (n == 0)
        n = static_cast<int>(symbolCount);
    if (n < 1)
        return Result::NoSolutionWithinBounds;
    Result result = Result::Undecided;
    for (int i = static_cast<int>(first); i <= n; ++i) {
        const int lengthBound = lengthBoundOf(static_cast<unsigned long>(i));
        result = encoding.runSolver<B>(static_cast<unsigned long>(lengthBound), substitution,
                                       timings, diagnosticsEnabled ? &diagnostics : nullptr);
        statistics.push_back(encoding.iterationStatistics.back());
        // The diagnostic text is the same for every library (both answer what propagation fixed
        // and what the model holds); a library other than the default is named per iteration,
        // on the relay, so that the default's diagnostics read as they always have.
        if (diagnosticsEnabled && statistics.back().library != defaultLibrary &&
            !statistics.back().overBudget)
            relay.pushMessage(boost::str(boost::format("SAT iteration at bound %1% ran %2%") %
                                         lengthBound % nameOf(statistics.back().library)));
        if (result == Result::HasSolution)
            break;
        if (statistics.back().overBudget) {
            // The iterations after it are larger still.
            relay.pushMessage(
                "SAT iteration " + std::to_string(i) + " skipped: its encoding would take " +
                std::to_string(static_cast<long>(statistics.back().estimatedBytes / 1048576.0)) +
                " MiB, past the budget of " + std::to_string(memoryBudgetMiB) + " MiB");
            break;
        }
    }
    return result;
}

template <bool B>
Stepped<B>::Stepped(Options& options, const Solvers::Settings& settings, unsigned long first)
    : iteration(first) {
    Solvers::QuietRelay quiet;
    long symbolCount = 0;
    bool ready = false;
    setup = translateOutOfMemory([&] {
        return prepareEncoding(options, settings, encoding, symbolCount, ready, quiet, false);
    });
    finished = !ready;
}

template <bool B> Result Stepped<B>::advance(const Stop& stop) {
    if (finished)
        return setup;
    for (;;) {
        if (!encoding.iterationStarted())
            encoding.startIteration(static_cast<unsigned long>(lengthBoundOf(iteration)));
        Result result = Result::Undecided;
        if (!encoding.continueIteration<B>(substitution, timings, nullptr, stop, result))
            return Result::Undecided;
        const IterationStatistics& last = encoding.iterationStatistics.back();
        if (result == Result::HasSolution || last.overBudget || iteration >= lastIteration) {
            finished = true;
            setup = result == Result::HasSolution ? result : Result::Undecided;
            return setup;
        }
        ++iteration;
        if (stop && stop())
            return Result::Undecided;
    }
}

template <bool B> void Solver<B>::getResults(Solvers::ResultGatherer& gatherer) {
    gatherer.setSubstitution(substitution);
    gatherer.timingInfo(timings);
    if (diagnosticsEnabled)
        gatherer.diagnosticString(diagnostics.str());
}

template class Solver<true>;
template class Solver<false>;
template class Stepped<true>;
template class Stepped<false>;

} // namespace Sat

namespace Solvers {

std::unique_ptr<Solver> makeSatGlucose(uint64_t bound, const Settings& settings) {
    return std::make_unique<Sat::Solver<true>>(bound, settings);
}

std::unique_ptr<Solver> makeSatGlucoseOld(uint64_t bound, const Settings& settings) {
    return std::make_unique<Sat::Solver<false>>(bound, settings);
}

} // namespace Solvers
} // namespace Words
