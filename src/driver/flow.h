#ifndef WORDS_DRIVER_FLOW_H
#define WORDS_DRIVER_FLOW_H

// The steps of a kelvane run after the command line, in the order main takes them.

#include <memory>
#include <optional>
#include <string>

#include "driver/commandline.h"
#include "driver/gatherer.h"
#include "host/exit_status.h"
#include "host/linux.h"
#include "solvers/methods.h"
#include "solvers/solver.h"
#include "words/words.h"

namespace Words {
namespace Driver {

// Ends the process with status.
[[noreturn]] void finish(Host::ExitStatus status);

// The --solver clause, or none after reporting on standard error why it cannot be used.
std::optional<Solvers::Clause> readSolverClause(const std::string& clause);

// Sets the CPU limit, then the memory limit, each only when asked for; ends with status 50 when
// one is refused.
void applyLimits(const CommandLine& values,
                 Host::TimeoutReport report = Host::TimeoutReport::Plain);

// Parses the problem file into working (a file that cannot be opened reads as empty input) and
// copies it into reference. The clause stays empty after a parse error or without a solver
// clause; an override, when given, takes the place of the file's clause after a clean parse.
// Returns false after a symbol error, which it reports on standard error.
bool readProblem(const std::string& file, Options& working, Options& reference,
                 std::optional<Solvers::Clause>& clause,
                 const std::optional<Solvers::Clause>& override = std::nullopt);

// Runs the optional simplification and the solver, prints the verdict and ends the process with
// its status.
[[noreturn]] void solveAndReport(const CommandLine& values, Solvers::Solver& solver,
                                 Options& working, Options& reference,
                                 CoutResultGatherer& gatherer);

// Prints the verdict's message and ends the process with its status.
[[noreturn]] void finishWithVerdict(Solvers::Result verdict);

// "Ran out of memory", status 30.
[[noreturn]] void reportOutOfMemory();

} // namespace Driver
} // namespace Words

#endif
