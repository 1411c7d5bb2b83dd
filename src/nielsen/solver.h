#ifndef WORDS_NIELSEN_SOLVER_H
#define WORDS_NIELSEN_SOLVER_H

// The method Nielsen(N): a search over Nielsen transformations of the equations with exact
// integer reasoning on the lengths (see search.h). It decides quadratic systems and many
// others: it finds a solution, which it checks against the whole problem, or proves that there
// is none, or gives up. One unit of N is one explored system: one taken from the search's
// queue, or from the queue of the search of an independent part; N = 0 sets no bound.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nielsen/search.h"
#include "solvers/solver.h"
#include "words/words.h"

namespace Words {
namespace Nielsen {

class Solver : public Solvers::Solver {
  public:
    explicit Solver(uint64_t bound, SearchSettings settings = {})
        : bound(bound), settings(settings) {}

    // Solving
    // HasSolution (checked), NoSolution (the search space is exhausted) or Undecided (the bound
    // or a limit of the method ended the search); OutOfMemoryException when memory runs out.
    Solvers::Result Solve(Options& problem, Solvers::MessageRelay& relay) override;
    void getResults(Solvers::ResultGatherer& gatherer) override;   // substitution, then timings
    void enableDiagnosticOutput() override { diagnostics = true; } // statistics after Solve
    bool takesMemberships() const override { return true; }

    // Reading state
    uint64_t getBound() const { return bound; }
    const Substitution& getSubstitution() const { return substitution; }

  private:
    Solvers::Result search(Options& problem, Solvers::MessageRelay& relay);

    Substitution substitution;       // one entry per variable once a solution is found
    bool diagnostics = false;        // statistics to the relay after Solve
    Solvers::Timing::Keeper timings; // the search's time
    uint64_t bound;                  // systems explored at most; 0: no bound
    SearchSettings settings;         // limits of the search
};

} // namespace Nielsen

} // namespace Words

#endif
