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

void finishWithVerdict(Solvers::Result verdict) {
    using Solvers::Result;
    switch (verdict) {
    case Result::HasSolution:
        std::cout << "Found a solution" << std::endl;
        std::exit(0);
    case Result::NoSolutionWithinBounds:
        std::cout << "Equation has no solution due to set bounds" << std::endl;
        std::exit(10);
    case Result::NoSolution:
        std::cout << "Equation has no solution" << std::endl;
        std::exit(1);
    default:
        std::cout << "Equation might have solution" << std::endl;
        std::exit(20);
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

} // namespace Words
