// The steps of a kelvane run: limits, the problem file, the solver and its verdict.
#include "driver/flow.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>

#include "driver/simplification.h"
#include "host/linux.h"
#include "parser/parser.h"
#include "solvers/methods.h"

namespace Words {
namespace Driver {

using Host::ExitStatus;

void finish(ExitStatus status) {
    std::exit(code(status));
}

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

void applyLimits(const CommandLine& values, Host::TimeoutReport report) {
    if (values.cpulim != 0 && !Host::setCPULimit(values.cpulim, std::cerr, report))
        finish(ExitStatus::ProblemUnusable);
    if (values.vmlim != 0 && !Host::setVMLimit(values.vmlim, std::cerr))
        finish(ExitStatus::ProblemUnusable);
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

void reportOutOfMemory() {
    std::cout << "Ran out of memory" << std::endl;
    finish(ExitStatus::OutOfMemory);
}

void finishWithVerdict(Solvers::Result verdict) {
    using Solvers::Result;
    switch (verdict) {
    case Result::HasSolution:
        std::cout << "Found a solution" << std::endl;
        finish(ExitStatus::SolutionFound);
    case Result::NoSolutionWithinBounds:
        std::cout << "Equation has no solution due to set bounds" << std::endl;
        finish(ExitStatus::NoSolutionWithinBounds);
    case Result::NoSolution:
        std::cout << "Equation has no solution" << std::endl;
        finish(ExitStatus::NoSolution);
    default:
        std::cout << "Equation might have solution" << std::endl;
        finish(ExitStatus::Undecided);
    }
}

void solveAndReport(const CommandLine& values, Solvers::Solver& solver, Options& working,
                    Options& reference, CoutResultGatherer& gatherer) {
    using Solvers::Result;
    // Memory may run out in the simplifiers, the solver or while printing its results; every
    // such end is reported the same way.
    try {
        if (values.simplify)
            runSimplificationStep(working, reference, gatherer);
        if (values.diagnostics)
            solver.enableDiagnosticOutput();
        // A CPU limit ends the process without flushing; what was printed so far must be out.
        std::cout.flush();
        Solvers::StreamRelay relay(std::cout);
        Result verdict = solver.Solve(working, relay);
        if (verdict == Result::HasSolution)
            solver.getResults(gatherer);
        finishWithVerdict(verdict);
    } catch (const Solvers::OutOfMemoryException&) {
        reportOutOfMemory();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory();
    }
}

} // namespace Driver
} // namespace Words
