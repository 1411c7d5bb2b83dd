#ifndef WORDS_DRIVER_FLOW_H
#define WORDS_DRIVER_FLOW_H

// The steps of a kelvane run, in the order run takes them. Every step returns what the process
// ends with; only main ends it, so a whole run can be made in-process (tests do).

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

// A whole run of kelvane on argv (argv[0] the program's name): the command line, the banner, the
// limits, the problem file or script, the method and its verdict. Returns the exit status.
Host::ExitStatus run(int argc, const char* const* argv);

// The --solver clause, or none after reporting on standard error why it cannot be used.
std::optional<Solvers::Clause> readSolverClause(const std::string& clause);

// Sets the CPU limit, then the memory limit, each only when asked for; false when one is refused
// (the process then ends with status 50).
bool applyLimits(const CommandLine& values,
                 Host::TimeoutReport report = Host::TimeoutReport::Plain);

// Parses the problem file into working (a file that cannot be opened reads as empty input) and
// copies it into reference. The clause stays empty after a parse error or without a solver
// clause; an override, when given, takes the place of the file's clause after a clean parse.
// Returns false after a symbol error, which it reports on standard error.
bool readProblem(const std::string& file, Options& working, Options& reference,
                 std::optional<Solvers::Clause>& clause,
                 const std::optional<Solvers::Clause>& override = std::nullopt);

// Runs the optional simplification and the solver, prints the verdict and returns its status.
Host::ExitStatus solveAndReport(const CommandLine& values, Solvers::Solver& solver,
                                Options& working, Options& reference,
                                CoutResultGatherer& gatherer);

// Prints the verdict's message and returns its status.
Host::ExitStatus reportVerdict(Solvers::Result verdict);

// "Ran out of memory", status 30.
Host::ExitStatus reportOutOfMemory();

} // namespace Driver
} // namespace Words

#endif
