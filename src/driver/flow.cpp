// The steps of a kelvane run: command line, limits, the problem file or script, the solver and
// its verdict.
#include "driver/flow.h"

#include <fstream>
#include <iostream>
#include <new>

#include "driver/banner.h"
#include "driver/script.h"
#include "driver/simplification.h"
#include "host/linux.h"
#include "parser/parser.h"
#include "solvers/methods.h"

namespace Words {
namespace Driver {

using Host::ExitStatus;

std::optional<Solvers::Clause> readSolverClause(const std::string& clause) {
    std::string problem;
    std::optional<Solvers::Clause> read = Parser::ParseSolverClause(clause, problem);
    if (read)
        return read;
    std::cerr << "--solver '" << clause << "': " << problem << "; expected METHOD(NUMBER) with "
              << "METHOD one of";
    for (const Solvers::Method& method : Solvers::methods())
        std::cerr << " " << method.keyword;
    std::cerr << std::endl;
    return std::nullopt;
}

bool applyLimits(const CommandLine& values, Host::TimeoutReport report) {
    if (values.cpulim != 0 && !Host::setCPULimit(values.cpulim, std::cerr, report))
        return false;
    return values.vmlim == 0 || Host::setVMLimit(values.vmlim, std::cerr);
}

bool readProblem(const std::string& file, Options& working, Options& reference,
                 std::optional<Solvers::Clause>& clause,
                 const std::optional<Solvers::Clause>& override) {
    try {
        std::ifstream in(file);
        std::unique_ptr<Parser> parser = Parser::Create(in);
        clause = parser->Parse(working, std::cout);
        if (override && !parser->hadError())
            clause = override;
        reference = working;
    } catch (const WordException& e) {
        std::cerr << e.what() << std::endl;
        clause.reset();
        return false;
    }
    return true;
}

ExitStatus reportOutOfMemory() {
    std::cout << "Ran out of memory" << std::endl;
    return ExitStatus::OutOfMemory;
}

ExitStatus reportVerdict(Solvers::Result verdict) {
    using Solvers::Result;
    switch (verdict) {
    case Result::HasSolution:
        std::cout << "Found a solution" << std::endl;
        return ExitStatus::SolutionFound;
    case Result::NoSolutionWithinBounds:
        std::cout << "Equation has no solution due to set bounds" << std::endl;
        return ExitStatus::NoSolutionWithinBounds;
    case Result::NoSolution:
        std::cout << "Equation has no solution" << std::endl;
        return ExitStatus::NoSolution;
    default:
        std::cout << "Equation might have solution" << std::endl;
        return ExitStatus::Undecided;
    }
}

ExitStatus solveAndReport(const CommandLine& values, Solvers::Solver& solver, Options& working,
                          Options& reference, CoutResultGatherer& gatherer) {
    using Solvers::Result;
    // Memory may run out in the simplifiers, the solver or while printing its results; every
    // such end is reported the same way.
    try {
        if (values.simplify) {
            if (const std::optional<Result> decided =
                    runSimplificationStep(working, reference, gatherer))
                return reportVerdict(*decided);
        }
        if (values.diagnostics)
            solver.enableDiagnosticOutput();
        // A CPU limit ends the process without flushing; what was printed so far must be out.
        std::cout.flush();
        Solvers::StreamRelay relay(std::cout);
        Result verdict = solver.Solve(working, relay);
        if (verdict == Result::HasSolution)
            solver.getResults(gatherer);
        return reportVerdict(verdict);
    } catch (const Solvers::OutOfMemoryException&) {
        return reportOutOfMemory();
    } catch (const std::bad_alloc&) {
        return reportOutOfMemory();
    }
}

namespace {

// The problem file's road of a run, after the command line.
ExitStatus runProblemFile(const CommandLine& values,
                          const std::optional<Solvers::Clause>& override) {
    if (!values.nobanner)
        printBanner(std::cout, satLibraryInUse(values));
    if (values.configuration.empty()) {
        std::cerr << "Configuration file not specified" << std::endl;
        return ExitStatus::UsageError;
    }
    if (!applyLimits(values))
        return ExitStatus::ProblemUnusable;
    // Under a tight memory limit even reading the problem may fail to allocate.
    try {
        Options working;
        Options reference;
        std::optional<Solvers::Clause> clause;
        if (!readProblem(values.configuration, working, reference, clause, override))
            return ExitStatus::UsageError;
        if (!clause)
            return ExitStatus::ProblemUnusable;
        std::unique_ptr<Solvers::Solver> solver = Solvers::makeSolver(*clause, values.settings);
        CoutResultGatherer gatherer(reference);
        return solveAndReport(values, *solver, working, reference, gatherer);
    } catch (const std::bad_alloc&) {
        return reportOutOfMemory();
    }
}

// The script's road of a run, after the command line.
ExitStatus runScriptFile(const CommandLine& values) {
    if (!applyLimits(values, Host::TimeoutReport::SmtlibAnswer))
        return ExitStatus::ProblemUnusable;
    if (values.configuration.empty() || values.configuration == "-")
        return runScript(values, std::cin);
    std::ifstream script(values.configuration, std::ios::binary);
    if (!script) {
        std::cerr << "Cannot open script '" << values.configuration << "'" << std::endl;
        return ExitStatus::ProblemUnusable;
    }
    return runScript(values, script);
}

} // namespace

ExitStatus run(int argc, const char* const* argv) {
    CommandLine values;
    auto options = describeOptions(values);
    if (!readCommandLine(argc, argv, options, values))
        return ExitStatus::UsageError;
    if (values.help) {
        printHelp(options, satLibraryInUse(values));
        return ExitStatus::UsageError;
    }
    if (!readEnvironment(values))
        return ExitStatus::UsageError;
    std::optional<Solvers::Clause> override;
    if (values.solverGiven) {
        override = readSolverClause(values.solverClause);
        if (!override)
            return ExitStatus::UsageError;
    }
    if (isScript(values))
        return runScriptFile(values);
    return runProblemFile(values, override);
}

} // namespace Driver
} // namespace Words
