#ifndef WORDS_SOLVERS_PLACEHOLDER_H
#define WORDS_SOLVERS_PLACEHOLDER_H

#include <string>

#include "solvers/solver.h"

namespace Words {
namespace Solvers {

// Stands for a method that is not built yet: says so and decides nothing.
class PlaceholderSolver : public Solver {
  public:
    PlaceholderSolver(std::string method, uint64_t bound) : method(std::move(method)), bound(bound) {}
    Result Solve(Options&, MessageRelay& relay) override {
        relay.pushMessage("The method " + method + " is not built yet");
        return Result::Undecided;
    }
    void getResults(ResultGatherer&) override {}
    void enableDiagnosticOutput() override {}

    std::string method;
    uint64_t bound;
};

} // namespace Solvers
} // namespace Words

#endif
