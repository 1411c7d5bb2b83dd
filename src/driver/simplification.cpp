#include "driver/simplification.h"

namespace Words {

// The simplifiers are not wired in yet: the solver sees the problem as parsed.
void runSimplificationStep(Options&, Options&, CoutResultGatherer&) {}

} // namespace Words
