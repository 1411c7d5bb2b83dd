#ifndef WORDS_DRIVER_GATHERER_H
#define WORDS_DRIVER_GATHERER_H

// The result gatherer of kelvane: prints what a solver hands over.

#include <iostream>
#include <ostream>
#include <string>

#include "solvers/solver.h"
#include "words/words.h"

namespace Words {
namespace Driver {

// Prints a solution against the problem as it was parsed, so that a reader can check it by eye,
// followed by the solver's timings and diagnostics.
class CoutResultGatherer : public Solvers::DummyResultGatherer {
  public:
    // options is the reference copy of the problem; it must outlive the gatherer.
    explicit CoutResultGatherer(const Options& options, std::ostream& out = std::cout)
        : options(&options), out(&out) {}

    // Result sink
    void setSubstitution(Substitution& s) override;                  // the substitution report
    void diagnosticString(const std::string& text) override;         // "Diagnostic from Solvers"
    void timingInfo(const Solvers::Timing::Keeper& keeper) override; // "Timing info"

    // A variable without an entry in s stands for (and is given) the empty word.
    void printWordWithSubstitution(const Word& w, Substitution& s);

  private:
    const Options* options;
    std::ostream* out;
};

} // namespace Driver
} // namespace Words

#endif
