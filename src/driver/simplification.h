#ifndef WORDS_DRIVER_SIMPLIFICATION_H
#define WORDS_DRIVER_SIMPLIFICATION_H

// The optional simplification step of a kelvane run.

#include "driver/gatherer.h"
#include "words/words.h"

namespace Words {
namespace Driver {

// Runs the simplifiers on the working problem before the solver. Ends the process when they
// decide the problem (reporting a solution against the reference copy through the gatherer);
// otherwise returns with the working problem simplified.
void runSimplificationStep(Options& working, Options& reference, CoutResultGatherer& gatherer);

} // namespace Driver
} // namespace Words

#endif
