// The automatic strategy (see solver.h): simplify, then the Nielsen search and the SAT iterations
// in turns by CPU time.

#include "auto/solver.h"
#include "auto/portfolio.h"
#include "auto/turns.h"

#include <time.h>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "host/linux.h"
#include "lia/set.h"
#include "nielsen/adapter.h"
#include "nielsen/search.h"
#include "sat/solver.h"
#include "simplify/step.h"
#include "solvers/methods.h"
#include "words/solution.h"

namespace Words {
namespace Auto {

namespace {

using Solvers::Result;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace

Result Solver::Solve(Options& problem, Solvers::MessageRelay& relay) {
    return Solvers::translateOutOfMemory([&] { return solve(problem, relay); });
}

Result Solver::solve(Options& problem, Solvers::MessageRelay& relay) {
    Solvers::Timing::Timer overall(timings, "Overall Solving Time");
    const std::string changed = Solvers::describe(settings);
    if (diagnostics && !changed.empty())
        relay.pushMessage("Auto: settings " + changed);
    const Options reference = problem;
    auto accept = [&](Substitution& found) {
        if (!satisfies(reference, found))
            return false;
        substitution = found;
        return true;
    };

    Substitution ground;
    switch (Simplify::simplifyProblem(problem, reference, ground)) {
    case Simplify::SimplifierResult::Satisfied:
        if (accept(ground)) {
            if (diagnostics)
                relay.pushMessage("Auto: decided by the simplifiers");
            return Result::HasSolution;
        }
        break;
    case Simplify::SimplifierResult::Unsatisfiable:
        if (diagnostics)
            relay.pushMessage("Auto: decided by the simplifiers");
        return Result::NoSolution;
    case Simplify::SimplifierResult::Unresolved:
        break;
    }

    Nielsen::Translation translation = Nielsen::translate(problem);
    if (settings.threads > 1) {
        std::optional<PortfolioAnswer> answer =
            runPortfolio(problem, reference, translation, settings, turns,
                         static_cast<unsigned>(settings.threads));
        if (answer) {
            if (diagnostics)
                for (const std::string& line : answer->lines)
                    relay.pushMessage("Auto: " + line);
            if (answer->result == Result::HasSolution)
                substitution = std::move(answer->substitution);
            return answer->result;
        }
        // Not one thread to be had: the turns on this one.
    }
    Nielsen::Search search(translation.problem);
    bool nielsenActive = true;
    bool satActive = true;
    double nielsenSeconds = 0;
    double satSeconds = 0;
    uint64_t nielsenBudget = settings.nielsenFirstTurn;
    // The Nielsen method is behind its share while its seconds, over the SAT method's, are at
    // most share / (100 - share).
    const double nielsenWeight = static_cast<double>(100 - settings.nielsenShare);
    const double satWeight = static_cast<double>(settings.nielsenShare);
    unsigned long satIteration = 0;
    // Each method's peak: the process's peak resident memory at the end of a turn of that method
    // in which the peak rose.
    uint64_t nielsenPeak = 0;
    uint64_t satPeak = 0;
    auto peakAfterTurn = [](uint64_t before, uint64_t& peak) {
        const uint64_t now = Host::peakResidentBytes();
        if (now > before || peak == 0)
            peak = std::max(peak, now);
        return " (peak " + std::to_string(peak >> 20) + " MiB)";
    };
    Solvers::QuietRelay quiet;
    auto report = [&](const std::string& line) {
        if (diagnostics)
            relay.pushMessage("Auto: " + line);
    };

    for (uint64_t turn = 0; turns == 0 || turn < turns; ++turn) {
        if (!nielsenActive && !satActive)
            break;
        if (nielsenActive &&
            (!satActive || nielsenSeconds * nielsenWeight <= satSeconds * satWeight)) {
            const double start = cpuSeconds();
            const uint64_t peakBefore = Host::peakResidentBytes();
            Nielsen::Outcome outcome;
            try {
                outcome = search.run(nielsenBudget);
            } catch (const Lia::QuotaExceeded&) {
                outcome = Nielsen::Outcome::Unknown;
            } catch (const Lia::Error&) {
                outcome = Nielsen::Outcome::Unknown;
            }
            nielsenSeconds += cpuSeconds() - start;
            report("Nielsen turn of " + std::to_string(nielsenBudget) + " systems" +
                   peakAfterTurn(peakBefore, nielsenPeak));
            nielsenBudget = grown(nielsenBudget, settings.nielsenGrowth);
            switch (outcome) {
            case Nielsen::Outcome::Sat: {
                Substitution found = Nielsen::toSubstitution(translation, search.solution());
                if (accept(found)) {
                    report("solved by the Nielsen method");
                    return Result::HasSolution;
                }
                nielsenActive = false;
                break;
            }
            case Nielsen::Outcome::Unsat:
                if (translation.complete) {
                    report("no solution, by the Nielsen method");
                    return Result::NoSolution;
                }
                nielsenActive = false;
                break;
            case Nielsen::Outcome::Unknown:
                nielsenActive = false;
                break;
            case Nielsen::Outcome::BudgetSpent:
                break;
            }
            continue;
        }

        ++satIteration;
        const double start = cpuSeconds();
        const uint64_t peakBefore = Host::peakResidentBytes();
        Sat::Solver<true> sat(satIteration, settings, satIteration);
        const Result result = sat.Solve(problem, quiet);
        satSeconds += cpuSeconds() - start;
        const auto& iterations = sat.iterationStatistics();
        if (!iterations.empty() && iterations.back().overBudget) {
            // The iterations after it are larger still: the rest of the time is the Nielsen
            // method's.
            report("SAT iteration " + std::to_string(satIteration) +
                   " skipped: its encoding would take " +
                   std::to_string(static_cast<uint64_t>(iterations.back().estimatedBytes) >> 20) +
                   " MiB, past the budget");
            satActive = false;
            continue;
        }
        report("SAT iteration " + std::to_string(satIteration) + " with " +
               Sat::nameOf(iterations.empty() ? settings.satLibrary : iterations.back().library) +
               peakAfterTurn(peakBefore, satPeak));
        if (result == Result::HasSolution) {
            Solvers::SubstitutionKeeper keeper;
            sat.getResults(keeper);
            if (accept(keeper.substitution)) {
                report("solved by the SAT method");
                return result;
            }
            satActive = false;
        } else if (result == Result::NoSolution) {
            report("no solution, by the SAT method's set-up");
            return result;
        } else if (sat.iterationStatistics().empty() || satIteration >= lastSatIteration) {
            // It gave up before any iteration (a constraint it cannot encode, say).
            satActive = false;
        }
    }
    return Result::Undecided;
}

void Solver::getResults(Solvers::ResultGatherer& gatherer) {
    gatherer.setSubstitution(substitution);
    gatherer.timingInfo(timings);
}

} // namespace Auto

namespace Solvers {

std::unique_ptr<Solver> makeAuto(uint64_t turns, const Settings& settings) {
    return std::make_unique<Auto::Solver>(turns, settings);
}

} // namespace Solvers
} // namespace Words
