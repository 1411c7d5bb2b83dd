// The driver of the SAT method. It hands the equations and constraints to the encoding state and
// runs one iteration per length bound, 1, 4, 9, ..., until one finds a model. Each iteration is
// exact for its bounds, so a model is a solution and the first bound that admits a solution ends
// the loop; trimming and the trivial cases decided up front keep the solutions of the problem.

#include "sat/solver.h"

#include <string>
#include <utility>
#include <vector>

#include "sat/Main.h"
#include "sat/satlib.h"
#include "words/linconstraint.h"

namespace Words {
namespace Solvers {
namespace SatEncoding {

template <bool B> Result Solver<B>::Solve(Options& options, MessageRelay& relay) {
    return Sat::translateOutOfMemory([&] { return solve(options, relay); });
}

template <bool B> Result Solver<B>::solve(Options& options, MessageRelay& relay) {
    iterationStatistics.clear();
    relay.pushMessage("SatSolver Ready");
    if (!options.context.conformsToConventions()) {
        relay.pushMessage("Context does not conform to Upper/Lower-case convention");
        return Result::Undecided;
    }

    std::vector<std::string> lefts;
    std::vector<std::string> rights;
    IEntry* dummy = nullptr;
    long symbolCount = 0;
    auto spell = [&](const Word& word) {
        std::string text;
        for (IEntry* entry : word) {
            text.push_back(entry->repr);
            if (!dummy && entry->isTerminal())
                dummy = entry;
        }
        symbolCount += static_cast<long>(word.characters());
        return text;
    };
    for (const Equation& equation : options.equations) {
        lefts.push_back(spell(equation.lhs));
        rights.push_back(spell(equation.rhs));
    }

    const Result setup = setupSolverMain(lefts, rights);
    // Equations that all hold still leave the length constraints to be met.
    if (setup != Result::Undecided &&
        !(setup == Result::HasSolution && !options.constraints.empty()))
        return setup;

    clearLinears();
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
        std::vector<std::pair<char, int64_t>> terms;
        for (const auto& term : linear->lhs)
            terms.emplace_back(term.entry->repr, term.number);
        addLinearConstraint(terms, linear->rhs);
    }
    // Trimming may have removed every terminal; a constraint that asks for letters then needs one.
    if (!input_linears_lhs.empty() && sigmaSize == 0) {
        std::string letter(1, dummy->repr);
        readSymbols(letter);
    }

    Timing::Timer overall(timings, "Overall Solving Time");
    int n = static_cast<int>(bound);
    if (n == 0)
        n = static_cast<int>(symbolCount);
    if (n < 1)
        return Result::NoSolutionWithinBounds;
    Result result = Result::Undecided;
    for (int i = 1; i <= n; ++i) {
        const auto lengthBound = static_cast<int>(static_cast<double>(i) * static_cast<double>(i));
        result = runSolver<B>(lengthBound, options.context, substitution, timings,
                              diagnosticsEnabled ? &diagnostics : nullptr);
        if (result == Result::HasSolution)
            break;
    }
    return result;
}

template <bool B> void Solver<B>::getResults(ResultGatherer& gatherer) {
    gatherer.setSubstitution(substitution);
    gatherer.timingInfo(timings);
    if (diagnosticsEnabled)
        gatherer.diagnosticString(diagnostics.str());
}

template class Solver<true>;
template class Solver<false>;

} // namespace SatEncoding

template <> std::unique_ptr<Solver> makeSolver<Types::SatGlucose>(uint64_t bound) {
    return std::make_unique<SatEncoding::Solver<true>>(bound);
}

template <> std::unique_ptr<Solver> makeSolver<Types::SatGlucoseOld>(uint64_t bound) {
    return std::make_unique<SatEncoding::Solver<false>>(bound);
}

} // namespace Solvers
} // namespace Words
