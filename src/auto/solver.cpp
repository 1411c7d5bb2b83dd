// The automatic strategy (see solver.h): simplify, then the Nielsen search and the SAT iterations
// in turns by CPU time.

#include "auto/solver.h"
#include "auto/portfolio.h"
#include "auto/shares.h"
#include "auto/turns.h"

#include <time.h>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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

// Systems the Nielsen search explores between two looks at the clock: one, as one system can
// take long.
constexpr uint64_t nielsenChunk = 1;

} // namespace

Result Solver::Solve(Options& problem, Solvers::MessageRelay& relay) {
    return Solvers::translateOutOfMemory([&] { return solve(problem, relay); });
}

Result Solver::solve(Options& problem, Solvers::MessageRelay& relay) {
    Solvers::Timing::Timer overall(timings, "Overall Solving Time");
    const std::string changed = Solvers::describe(settings);
    if (diagnostics && !changed.empty())
        relay.pushMessage("Auto: settings " + changed);
    std::optional<Options> copy;
    const Options& reference = lentOriginal ? *lentOriginal : copy.emplace(problem);
    auto accept = [&](Substitution& found) {
        if (!satisfies(reference, found))
            return false;
        substitution = found;
        return true;
    };

    const bool regular = !problem.memberships.empty();
    Shared::Values ground;
    shared.reset();
    switch (regular ? Simplify::SimplifierResult::Unresolved
                    : Simplify::simplifyProblem(problem, reference, ground)) {
    case Simplify::SimplifierResult::Satisfied: // with ground checked against reference
        shared = std::move(ground);
        if (diagnostics)
            relay.pushMessage("Auto: decided by the simplifiers");
        return Result::HasSolution;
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
    // The SAT method reads no memberships: it works on the problem without them, whose "no
    // solution" holds for the problem too, and its solutions count once they meet them.
    Options withoutMemberships;
    if (regular) {
        withoutMemberships = problem;
        withoutMemberships.memberships.clear();
    }
    Options& satProblem = regular ? withoutMemberships : problem;
    Sat::Stepped<true> sat(satProblem, settings);
    Shares shares(settings.nielsenShare);
    uint64_t nielsenBudget = settings.nielsenFirstTurn;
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
    auto report = [&](const std::string& line) {
        if (diagnostics)
            relay.pushMessage("Auto: " + line);
    };

    for (uint64_t turn = 0; turns == 0 || turn < turns; ++turn) {
        const Method method = shares.next();
        if (method == Method::None)
            break;
        if (method == Method::Nielsen) {
            const double start = cpuSeconds();
            const uint64_t peakBefore = Host::peakResidentBytes();
            // At most its systems, a few at a time until its slice is used.
            const double stopAt = start + shares.sliceOf(Method::Nielsen);
            Nielsen::Outcome outcome = Nielsen::Outcome::BudgetSpent;
            uint64_t systems = 0;
            try {
                do {
                    const uint64_t chunk = std::min(nielsenChunk, nielsenBudget - systems);
                    outcome = search.run(chunk);
                    systems += chunk;
                } while (outcome == Nielsen::Outcome::BudgetSpent && systems < nielsenBudget &&
                         cpuSeconds() < stopAt);
            } catch (const Lia::QuotaExceeded&) {
                outcome = Nielsen::Outcome::Unknown;
            } catch (const Lia::Error&) {
                outcome = Nielsen::Outcome::Unknown;
            }
            shares.nielsenTurn(cpuSeconds() - start, search.frontier());
            // The turn is named by its budget; one its slice cut short says where.
            const bool cut = outcome == Nielsen::Outcome::BudgetSpent && systems < nielsenBudget;
            report("Nielsen turn of " + std::to_string(nielsenBudget) + " systems" +
                   peakAfterTurn(peakBefore, nielsenPeak) +
                   (shares.progressing() ? ", its frontier shrank" : "") +
                   (cut ? ", stopped after its slice at " + std::to_string(systems) : ""));
            nielsenBudget = grown(nielsenBudget, settings.nielsenGrowth);
            switch (outcome) {
            case Nielsen::Outcome::Sat: {
                Substitution found = Nielsen::toSubstitution(translation, search.solution());
                if (accept(found)) {
                    report("solved by the Nielsen method");
                    return Result::HasSolution;
                }
                shares.end(Method::Nielsen);
                break;
            }
            case Nielsen::Outcome::Unsat:
                if (translation.complete) {
                    report("no solution, by the Nielsen method");
                    return Result::NoSolution;
                }
                shares.end(Method::Nielsen);
                break;
            case Nielsen::Outcome::Unknown:
                shares.end(Method::Nielsen);
                break;
            case Nielsen::Outcome::BudgetSpent:
                break;
            }
            continue;
        }

        // A SAT turn: its iteration, from where the last turn stopped, until it ends or the turn's
        // slice is used.
        const double start = cpuSeconds();
        const double stopAt = start + shares.sliceOf(Method::Sat);
        const uint64_t peakBefore = Host::peakResidentBytes();
        const size_t iterationsBefore = sat.iterationStatistics().size();
        // A turn ends with an iteration, too, as the iterations grow fast; and before the rest
        // of an iteration's encoding when that is foreseen to take longer than the turn has left.
        double foreseen = 0;
        bool waits = false;
        const Result result = sat.advance([&] {
            if (sat.iterationStatistics().size() > iterationsBefore)
                return true;
            const double now = cpuSeconds();
            if (now >= stopAt)
                return true;
            foreseen = foreseenEncodingSeconds(sat.iterationStatistics(), sat.clausesToBuild());
            waits = foreseen > stopAt - now;
            return waits;
        });
        shares.satTurn(cpuSeconds() - start);
        if (waits)
            shares.satWaits(foreseen);
        const auto& iterations = sat.iterationStatistics();
        const std::string peak = peakAfterTurn(peakBefore, satPeak);
        for (size_t k = iterationsBefore; k < iterations.size(); ++k) {
            const Sat::IterationStatistics& iteration = iterations[k];
            const std::string number = std::to_string(k + 1);
            if (iteration.overBudget)
                // The iterations after it are larger still: the rest of the time is the Nielsen
                // method's.
                report("SAT iteration " + number + " skipped: its encoding would take " +
                       std::to_string(static_cast<uint64_t>(iteration.estimatedBytes) >> 20) +
                       " MiB, past the budget");
            else
                report("SAT iteration " + number + " with " + Sat::nameOf(iteration.library) +
                       peak);
        }
        if (!sat.isFinished()) {
            if (sat.iterationUnderWay())
                report("SAT iteration " + std::to_string(sat.currentIteration()) + " with " +
                       Sat::nameOf(settings.satLibrary) + peak +
                       (waits ? ", stopped before the rest of its encoding, foreseen to take " +
                                    std::to_string(static_cast<uint64_t>(foreseen * 1000)) + " ms"
                              : ", stopped after its slice"));
            continue;
        }
        if (iterations.empty())
            // It gave up before any iteration (a constraint it cannot encode, say).
            report("SAT iteration 1 with " + std::string(Sat::nameOf(settings.satLibrary)) + peak);
        if (result == Result::HasSolution) {
            Substitution found = sat.solution();
            if (accept(found)) {
                report("solved by the SAT method");
                return result;
            }
        } else if (result == Result::NoSolution) {
            report("no solution, by the SAT method's set-up");
            return result;
        }
        shares.end(Method::Sat);
    }
    return Result::Undecided;
}

void Solver::getResults(Solvers::ResultGatherer& gatherer) {
    if (shared && substitution.empty())
        substitution = Shared::flatten(*shared);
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
