// Timers on the monotonic clock, so that a change of the wall clock cannot skew a timing.
#include "solvers/timing.h"

namespace Words {
namespace Solvers {
namespace Timing {

Timer::Timer(Keeper& keeper, const std::string& name)
    : name(name), keeper(keeper), start(std::chrono::steady_clock::now()) {}

Timer::~Timer() {
    auto elapsed = std::chrono::steady_clock::now() - start;
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    keeper.add(name, static_cast<double>(nanoseconds / 1000000));
}

} // namespace Timing
} // namespace Solvers
} // namespace Words
