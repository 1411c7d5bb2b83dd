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
    // Solve leaves as Solvers::Stopped soon after stop is raised; it must outlive the solve.
    void stopOn(const Solvers::StopFlag* flag) { stop = flag; }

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
    const Solvers::StopFlag* stop = nullptr;
};

extern template class Solver<true>;
extern template class Solver<false>;

} // namespace Sat
} // namespace Words

#endif
