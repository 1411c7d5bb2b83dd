// The factory, expanded from methods.def: the one place that builds a method, and so the one
// object that links every method in.
#include "solvers/methods.h"

namespace Words {
namespace Solvers {

std::unique_ptr<Solver> makeSolver(const std::string& keyword, uint64_t number,
                                   const Settings& settings) {
#define METHOD(name, meaning)                                                                      \
    if (keyword == #name)                                                                          \
        return make##name(number, settings);
#include "solvers/methods.def"
#undef METHOD
    return nullptr;
}

} // namespace Solvers
} // namespace Words
