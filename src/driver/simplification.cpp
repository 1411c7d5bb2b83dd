// The --simplify step of a kelvane run.
#include "driver/simplification.h"

#include <iostream>

#include "driver/flow.h"
#include "simplify/step.h"

namespace Words {
namespace Driver {

void runSimplificationStep(Options& working, Options& reference, CoutResultGatherer& gatherer) {
    using Simplify::SimplificationOutcome;
    switch (Simplify::runSimplifiers(working, reference, gatherer, std::cout)) {
    case SimplificationOutcome::Solved:
        finishWithVerdict(Solvers::Result::HasSolution);
    case SimplificationOutcome::Unsatisfiable:
        finishWithVerdict(Solvers::Result::NoSolution);
    case SimplificationOutcome::Open:
        break;
    }
}

} // namespace Driver
} // namespace Words
