#ifndef WORDS_SOLVERS_SOLVER_H
#define WORDS_SOLVERS_SOLVER_H

// The interface every solving method implements.

#include "shared/values.h"
#include "solvers/gatherer.h"
#include "solvers/out_of_memory.h"
#include "solvers/relay.h"
#include "solvers/result.h"
#include "solvers/timing.h"
#include "words/words.h"

namespace Words {
namespace Solvers {

class Solver {
  public:
    virtual ~Solver() = default;
    // Solves the problem; memory exhaustion leaves as OutOfMemoryException.
    virtual Result Solve(Options& options, MessageRelay& relay) = 0;
    virtual void getResults(ResultGatherer& gatherer) = 0; // after HasSolution
    // After HasSolution: the solution as shared values when the method holds it so, else null
    // and getResults has it. Values that share their parts need not be written out.
    virtual const Shared::Values* sharedSolution() const { return nullptr; }
    virtual void enableDiagnosticOutput() = 0; // before Solve
    // Whether Solve reads Options::memberships; the others must be given problems without.
    virtual bool takesMemberships() const { return false; }
    // A copy of the problem Solve will be given, which the caller keeps unchanged until Solve
    // returns: a method that checks solutions against the problem as given may read it in place
    // of a copy of its own.
    void lendOriginal(const Options& original) { lentOriginal = &original; }

  protected:
    const Options* lentOriginal = nullptr;
};

} // namespace Solvers
} // namespace Words

#endif
