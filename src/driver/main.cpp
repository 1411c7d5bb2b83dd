// The kelvane program: command line, banner, limits, problem file, solver, verdict.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>

#include "driver/banner.h"
#include "driver/commandline.h"
#include "driver/flow.h"
#include "driver/gatherer.h"
#include "driver/script.h"

using namespace Words;
using namespace Words::Driver;

int main(int argc, char** argv) {
    using Host::ExitStatus;
    CommandLine values;
    auto options = describeOptions(values);
    if (!readCommandLine(argc, argv, options, values))
        return code(ExitStatus::UsageError);
    if (values.help) {
        printHelp(options, satLibraryInUse(values));
        return code(ExitStatus::UsageError);
    }
    if (!readEnvironment(values))
        return code(ExitStatus::UsageError);
    std::optional<Solvers::Clause> override;
    if (values.solverGiven) {
        override = readSolverClause(values.solverClause);
        if (!override)
            return code(ExitStatus::UsageError);
    }
    if (isScript(values)) {
        applyLimits(values, Host::TimeoutReport::SmtlibAnswer);
        if (values.configuration.empty() || values.configuration == "-")
            return code(runScript(values, std::cin));
        std::ifstream script(values.configuration, std::ios::binary);
        if (!script) {
            std::cerr << "Cannot open script '" << values.configuration << "'" << std::endl;
            return code(ExitStatus::ProblemUnusable);
        }
        return code(runScript(values, script));
    }
    if (!values.nobanner)
        printBanner(std::cout, satLibraryInUse(values));
    if (values.configuration.empty()) {
        std::cerr << "Configuration file not specified" << std::endl;
        return code(ExitStatus::UsageError);
    }
    applyLimits(values);

    // Under a tight memory limit even reading the problem may fail to allocate.
    try {
        Options working;
        Options reference;
        std::optional<Solvers::Clause> clause;
        if (!readProblem(values.configuration, working, reference, clause, override))
            return code(ExitStatus::UsageError);
        if (!clause)
            finish(ExitStatus::ProblemUnusable);
        std::unique_ptr<Solvers::Solver> solver = Solvers::makeSolver(*clause, values.settings);
        CoutResultGatherer gatherer(reference);
        solveAndReport(values, *solver, working, reference, gatherer);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory();
    }
}
