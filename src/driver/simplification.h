#ifndef WORDS_DRIVER_SIMPLIFICATION_H
#define WORDS_DRIVER_SIMPLIFICATION_H

// The optional simplification step of a kelvane run.

#include <optional>

#include "driver/gatherer.h"
#include "solvers/result.h"
#include "words/words.h"

namespace Words {
namespace Driver {

// Runs the simplifiers on the working problem before the solver. Returns their verdict when they
// decide the problem (a solution reported against the reference copy through the gatherer);
// otherwise none, with the working problem simplified.
std::optional<Solvers::Result> runSimplificationStep(Options& working, Options& reference,
                                                     CoutResultGatherer& gatherer);

} // namespace Driver
} // namespace Words

#endif
