#include "solvers/placeholder.h"

namespace Words {
namespace Solvers {

template <> std::unique_ptr<Solver> makeSolver<Types::Reachability>(uint64_t bound) {
    return std::make_unique<PlaceholderSolver>("Reachability", bound);
}

} // namespace Solvers
} // namespace Words
