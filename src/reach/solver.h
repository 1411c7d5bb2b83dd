#ifndef WORDS_SOLVERS_REACH_SOLVER_H
#define WORDS_SOLVERS_REACH_SOLVER_H

// The method Reachability: a depth-first search over the first equation in which every variable
// holds at most bound letters. It finds a solution or gives up; it never proves there is none.

#include <cstdint>

#include "solvers/solver.h"
#include "words/words.h"

namespace Words {
namespace Reach {

class Solver : public Solvers::Solver {
  public:
    explicit Solver(uint64_t bound) : bound(bound) {}

    // Solving
    // HasSolution or Undecided; OutOfMemoryException when the slots do not fit in memory.
    Solvers::Result Solve(Options& problem, Solvers::MessageRelay& relay) override;
    void getResults(Solvers::ResultGatherer& gatherer) override;   // substitution, then timings
    void enableDiagnosticOutput() override { diagnostics = true; } // the search has none

    // Reading state
    uint64_t getBound() const { return bound; }
    const Substitution& getSubstitution() const { return substitution; }

  private:
    Solvers::Result search(Options& problem, Solvers::MessageRelay& relay);
    void accept(const Substitution& found); // keeps entries already there

    Substitution substitution;       // one entry per variable once a solution is found
    bool diagnostics = false;        // asked for, never produced
    Solvers::Timing::Keeper timings; // stays empty
    uint64_t bound;                  // slots per variable: the longest value of a variable
};

} // namespace Reach
} // namespace Words

#endif
