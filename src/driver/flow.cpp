#include "driver/flow.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>

#include "driver/simplification.h"
#include "host/linux.h"
#include "parser/parser.h"

namespace Words {

void applyLimits(const CommandLine& values) {
    if (values.cpulim != 0 && !Host::setCPULimit(values.cpulim, std::cerr))
        std::exit(50);
    if (values.vmlim != 0 && !Host::setVMLimit(values.vmlim, std::cerr))
        std::exit(50);
}

bool readProblem(const std::string& file, Options& working, Options& reference,
                 std::unique_ptr<Solvers::Solver>& solver) {
    try {
        std::ifstream in(file);
        std::unique_ptr<Parser> parser = Parser::Create(in);
        solver = parser->Parse(working, std::cout);
        reference = working;
    } catch (const WordException& e) {
        std::cerr << e.what() << std::endl;
        solver.reset();
        return false;
    }
    return true;
}

void reportOutOfMemory() {
    std::cout << "Ran out of memory" << std::endl;
    std::exit(30);
}

namespace {

[[noreturn]] void finish(const char* verdict, int status) {
    std::cout << verdict << std::endl;
    std::exit(status);
}

} // namespace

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
        switch (solver.Solve(working, relay)) {
        case Result::NoSolutionWithinBounds:
            finish("Equation has no solution due to set bounds", 10);
        case Result::NoSolution:
            finish("Equation has no solution", 1);
        case Result::HasSolution:
            solver.getResults(gatherer);
            finish("Found a solution", 0);
        default:
            finish("Equation might have solution", 20);
        }
    } catch (const Solvers::OutOfMemoryException&) {
        reportOutOfMemory();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory();
    }
}

} // namespace Words
