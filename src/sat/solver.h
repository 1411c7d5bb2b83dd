#ifndef WORDS_SAT_SOLVER_H
#define WORDS_SAT_SOLVER_H

#include <map>
#include <sstream>

#include "solvers/solver.h"
#include "words/words.h"

namespace Words {
namespace Solvers {
namespace SatEncoding {

// Bounded SAT solving: iteration i looks for a solution in which no variable is longer than
// i * i. Solver<true> encodes the equations with the new automaton, Solver<false> with the old.
template <bool B> class Solver : public Words::Solvers::Solver {
  public:
    explicit Solver(unsigned long bound) : bound(bound) {}

    // Solving
    Result Solve(Options& options, MessageRelay& relay) override;
    void enableDiagnosticOutput() override { diagnosticsEnabled = true; }

    // Reading state
    void getResults(ResultGatherer& gatherer) override; // substitution, timings, diagnostics

  private:
    Result solve(Options& options, MessageRelay& relay);

    std::map<IEntry*, Word> substitution; // filled by the iteration that finds a model
    std::stringstream diagnostics;        // all iterations' diagnostic text
    bool diagnosticsEnabled = false;      //
    Timing::Keeper timings;               //
    unsigned long bound;                  // iterations; 0: the equations' symbol count
};

extern template class Solver<true>;
extern template class Solver<false>;

} // namespace SatEncoding
} // namespace Solvers
} // namespace Words

#endif
