// The kelvane program: command line, banner, limits, problem file, solver, verdict.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>

#include "driver/banner.h"
#include "driver/commandline.h"
#include "driver/flow.h"
#include "driver/gatherer.h"

using namespace Words;

int main(int argc, char** argv) {
    CommandLine values;
    auto options = describeOptions(values);
    if (!readCommandLine(argc, argv, options, values))
        return -1;
    if (values.help) {
        printHelp(options);
        return -1;
    }
    if (!values.nobanner)
        printBanner(std::cout);
    if (values.configuration.empty()) {
        std::cerr << "Configuration file not specified" << std::endl;
        return -1;
    }
    applyLimits(values);

    // Under a tight memory limit even reading the problem may fail to allocate.
    try {
        Options working;
        Options reference;
        std::unique_ptr<Solvers::Solver> solver;
        if (!readProblem(values.configuration, working, reference, solver))
            return -1;
        if (!solver)
            std::exit(50);
        CoutResultGatherer gatherer(reference);
        solveAndReport(values, *solver, working, reference, gatherer);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory();
    }
}
