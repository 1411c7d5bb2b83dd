// The reachability search driver: explores the first equation depth first and checks every
// candidate against the whole problem before it counts.
#include "reach/solver.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "reach/passed.h"
#include "reach/succ.h"
#include "solvers/methods.h"
#include "words/solution.h"

namespace Words {
namespace Reach {

namespace {

// The value of every variable: its decided slots up to the end of its word.
Substitution fromSlots(const Context& context, const SearchState<IEntry>& state) {
    Substitution found;
    IEntry* const eps = context.getEpsilon();
    for (Variable* var : context.getVariableAlphabet()) {
        Word value;
        const auto* node = state.values[var->getIndex()];
        for (uint64_t i = 0; i < node->length; ++i)
            if (node->entries[i] && node->entries[i] != eps)
                value.append(node->entries[i]);
        found.emplace(var, std::move(value));
    }
    return found;
}

} // namespace

Solvers::Result Solver::Solve(Options& problem, Solvers::MessageRelay& relay) {
    return Solvers::translateOutOfMemory([&] { return search(problem, relay); });
}

Solvers::Result Solver::search(Options& problem, Solvers::MessageRelay& relay) {
    if (problem.equations.empty()) {
        // Every substitution satisfies no equation; the shortest one is the only one worth trying.
        Substitution empty;
        for (Variable* var : problem.context.getVariableAlphabet())
            empty.emplace(var, Word());
        if (!satisfies(problem, empty))
            return Solvers::Result::Undecided;
        accept(empty);
        return Solvers::Result::HasSolution;
    }

    checkSlotArraySize(bound);
    const Equation& equation = problem.equations.front();
    PassedWaiting passedWaiting;
    SuccGenerator generator(problem.context, equation.lhs, equation.rhs, bound, passedWaiting);
    auto initial = std::make_unique<SearchState<IEntry>>(generator.initialState());
    passedWaiting.insert(initial);

    const uint64_t lhsLength = equation.lhs.characters();
    const uint64_t rhsLength = equation.rhs.characters();
    while (!passedWaiting.empty()) {
        relay.progressMessage(std::to_string(passedWaiting.size()));
        auto state = passedWaiting.take();
        if (state->lhsPos >= lhsLength && state->rhsPos >= rhsLength) {
            // The first equation alone is searched; the rest of the problem decides here.
            Substitution found = fromSlots(problem.context, *state);
            if (satisfies(problem, found)) {
                accept(found);
                return Solvers::Result::HasSolution;
            }
            continue;
        }
        generator.step(*state);
    }
    return Solvers::Result::Undecided;
}

void Solver::accept(const Substitution& found) {
    for (const auto& entry : found)
        substitution.insert(entry);
}

void Solver::getResults(Solvers::ResultGatherer& gatherer) {
    gatherer.setSubstitution(substitution);
    gatherer.timingInfo(timings);
}

} // namespace Reach

namespace Solvers {

std::unique_ptr<Solver> makeReachability(uint64_t bound, const Settings&) {
    return std::make_unique<Reach::Solver>(bound);
}

} // namespace Solvers
} // namespace Words
