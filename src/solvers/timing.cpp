// Timers on the monotonic clock, so that a change of the wall clock cannot skew a timing.
#include "solvers/timing.h"

#include <new>
#include <stdexcept>

namespace Words {
namespace Solvers {
namespace Timing {

Timer::Timer(Keeper& keeper, const std::string& name)
    : name(name), keeper(keeper), start(std::chrono::steady_clock::now()) {}

Timer::~Timer() {
    auto elapsed = std::chrono::steady_clock::now() - start;
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    // A destructor must not throw: with memory run out (the likely reason for leaving the scope
    // early) the timing is dropped.
    try {
        keeper.add(name, static_cast<double>(nanoseconds / 1000000));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

} // namespace Timing
} // namespace Solvers
} // namespace Words
