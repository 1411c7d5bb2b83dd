#ifndef WORDS_DRIVER_FLOW_H
#define WORDS_DRIVER_FLOW_H

#include <memory>
#include <string>

#include "driver/commandline.h"
#include "driver/gatherer.h"
#include "solvers/solver.h"
#include "words/words.h"

namespace Words {

// The steps of a kelvane run after the command line, in the order main takes them.

// Sets the CPU limit, then the memory limit, each only when asked for; ends with status 50 when
// one is refused.
void applyLimits(const CommandLine& values);

// Parses the problem file into working (a file that cannot be opened reads as empty input) and
// copies it into reference. The solver stays empty after a parse error or without a solver clause.
// Returns false after a symbol error, which it reports on standard error.
bool readProblem(const std::string& file, Options& working, Options& reference,
                 std::unique_ptr<Solvers::Solver>& solver);

// Runs the optional simplification and the solver, prints the verdict and ends the process with
// its status.
[[noreturn]] void solveAndReport(const CommandLine& values, Solvers::Solver& solver,
                                 Options& working, Options& reference,
                                 CoutResultGatherer& gatherer);

// Prints the verdict's message and ends the process with its status.
[[noreturn]] void finishWithVerdict(Solvers::Result verdict);

// "Ran out of memory", status 30.
[[noreturn]] void reportOutOfMemory();

} // namespace Words

#endif
