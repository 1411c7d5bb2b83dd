#ifndef WORDS_SAT_SOLVER_H
#define WORDS_SAT_SOLVER_H

// The SAT methods SatGlucose (new automaton) and SatGlucoseOld (old automaton).

#include <sstream>
#include <vector>

#include "sat/encoding.h"
#include "sat/satlib.h"
#include "solvers/settings.h"
#include "solvers/solver.h"
#include "words/words.h"

namespace Words {
namespace Sat {

// Bounded SAT solving: iteration i looks for a solution in which no variable is longer than
// i * i. Solver<true> encodes the equations with the new automaton, Solver<false> with the old.
// Every solve builds its encoding state afresh, so solves never see each other. A strategy that
// runs the iterations one at a time starts at a later one. The settings choose the SAT library
// every iteration runs, with diagnostics or without, and how each iteration's search shares its
// work with the length-first search; an iteration whose encoding would pass the memory budget
// ends the solve undecided.
template <bool B> class Solver : public Solvers::Solver {
  public:
    Solver(unsigned long bound, const Solvers::Settings& settings, unsigned long first = 1)
        : library(settings.satLibrary), turns(settings.satTurns),
          memoryBudgetMiB(settings.satMemory), bound(bound), first(first) {}

    // Solving
    Solvers::Result Solve(Options& options, Solvers::MessageRelay& relay) override;
    void enableDiagnosticOutput() override { diagnosticsEnabled = true; }

    // Reading state
    void getResults(Solvers::ResultGatherer& gatherer) override; // substitution, timings, text
    // What each iteration of the last solve cost, for measurements.
    const std::vector<IterationStatistics>& iterationStatistics() const { return statistics; }

  private:
    Solvers::Result solve(Options& options, Solvers::MessageRelay& relay);

    Substitution substitution;     // filled by the iteration that finds a model
    std::stringstream diagnostics; // all iterations' diagnostic text
    bool diagnosticsEnabled = false;
    Solvers::Timing::Keeper timings;
    std::vector<IterationStatistics> statistics; // of the last solve
    Library library;
    SearchTurns turns;
    uint64_t memoryBudgetMiB; // of an iteration's encoding; 0: none
    unsigned long bound;      // iterations; 0: the equations' symbol count
    unsigned long first;      // the first iteration run
};

// The SAT method in steps, for a strategy that shares its time with other methods: the iterations
// from first on, bound i * i on the i-th, each stopped between two of its steps when stop says so
// and resumed where it stopped by the next call of advance. Each iteration answers what it
// answers run whole (Solver above); the models are the encoding's, so a caller checks them
// against the problem as given.
template <bool B> class Stepped {
  public:
    // Sets the encoding up from options, which need not outlive it.
    Stepped(Options& options, const Solvers::Settings& settings, unsigned long first = 1);

    // Solving
    // HasSolution (solution()) and NoSolution (by the set-up) are final, and so is Undecided
    // once finished(): the set-up or an iteration past the memory budget ended the method, or
    // the last iteration passed. Otherwise Undecided says stop ended the call.
    Solvers::Result advance(const Stop& stop);

    // Reading state
    bool isFinished() const { return finished; }
    unsigned long currentIteration() const { return iteration; }           // under way or the next
    bool iterationUnderWay() const { return encoding.iterationStarted(); } // stopped in it
    // The clauses the iteration under way has still to build, by its estimate (0: none): a
    // strategy weighs that step, which cannot be stopped within one equation, before it.
    double clausesToBuild() const { return encoding.clausesToBuild(); }
    const Substitution& solution() const { return substitution; }
    const std::vector<IterationStatistics>& iterationStatistics() const {
        return encoding.iterationStatistics;
    }
    // The last iteration whose bound, its square, fits the encoding's int.
    static constexpr unsigned long lastIteration = 46340;

  private:
    Encoding encoding;
    Substitution substitution;
    Solvers::Timing::Keeper timings;
    Solvers::Result setup = Solvers::Result::Undecided;
    unsigned long iteration;
    bool finished = false;
};

extern template class Solver<true>;
extern template class Solver<false>;
extern template class Stepped<true>;
extern template class Stepped<false>;

} // namespace Sat
} // namespace Words

#endif
