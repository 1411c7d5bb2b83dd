// The --simplify step of a kelvane run.
#include "driver/simplification.h"

#include <iostream>

#include "simplify/step.h"

namespace Words {
namespace Driver {

std::optional<Solvers::Result> runSimplificationStep(Options& working, Options& reference,
                                                     CoutResultGatherer& gatherer) {
    using Simplify::SimplificationOutcome;
    switch (Simplify::runSimplifiers(working, reference, gatherer, std::cout)) {
    case SimplificationOutcome::Solved:
        return Solvers::Result::HasSolution;
    case SimplificationOutcome::Unsatisfiable:
        return Solvers::Result::NoSolution;
    case SimplificationOutcome::Open:
        break;
    }
    return std::nullopt;
}

} // namespace Driver
} // namespace Words
