#ifndef WORDS_SAT_SOLVER_H
#define WORDS_SAT_SOLVER_H

// The SAT methods SatGlucose (new automaton) and SatGlucoseOld (old automaton).

#include <sstream>
#include <vector>

#include "sat/encoding.h"
#include "sat/satlib.h"
#include "solvers/solver.h"
#include "words/words.h"

namespace Words {
namespace Sat {

// What both SAT methods offer beyond the solver interface: the choice of the SAT library and of
// how each iteration's search shares its work with the length-first search.
class Method : public Solvers::Solver {
  public:
    // Before Solve; with diagnostics enabled MiniSat runs whatever was chosen (libraryInUse).
    void useLibrary(Library chosen) { library = chosen; }
    void useTurns(const SearchTurns& chosen) { turns = chosen; } // before Solve
    // Before Solve: an iteration whose encoding would take more stops the solve; 0: no budget.
    void useMemoryBudget(uint64_t mebibytes) { memoryBudgetMiB = mebibytes; }

  protected:
    Library library = defaultLibrary;
    SearchTurns turns;
    uint64_t memoryBudgetMiB = defaultMemoryBudgetMiB;
};

// Bounded SAT solving: iteration i looks for a solution in which no variable is longer than
// i * i. Solver<true> encodes the equations with the new automaton, Solver<false> with the old.
// Every solve builds its encoding state afresh, so solves never see each other. A strategy that
// runs the iterations one at a time starts at a later one.
template <bool B> class Solver : public Method {
  public:
    explicit Solver(unsigned long bound, unsigned long first = 1) : bound(bound), first(first) {}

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
    unsigned long bound;                         // iterations; 0: the equations' symbol count
    unsigned long first;                         // the first iteration run
};

extern template class Solver<true>;
extern template class Solver<false>;

} // namespace Sat
} // namespace Words

#endif
