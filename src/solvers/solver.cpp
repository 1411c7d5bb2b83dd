#include "solvers/solver.h"

namespace Words {
namespace Solvers {

const char* resultName(Result result) {
    switch (result) {
    case Result::HasSolution:
        return "HasSolution";
    case Result::NoSolutionWithinBounds:
        return "NoSolutionWithinBounds";
    case Result::NoSolution:
        return "NoSolution";
    case Result::Undecided:
        return "Undecided";
    }
    return "?";
}

namespace Timing {

Timer::Timer(Keeper& keeper, const std::string& name)
    : name(name), keeper(keeper), start(std::chrono::steady_clock::now()) {}

Timer::~Timer() {
    auto elapsed = std::chrono::steady_clock::now() - start;
    auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    keeper.add(name, static_cast<double>(nanoseconds / 1000000));
}

} // namespace Timing

StreamRelay::StreamRelay(std::ostream& out)
    : out(out), lastProgress(std::chrono::steady_clock::now()) {}

void StreamRelay::pushMessage(const std::string& message) {
    out << message << std::endl;
}

void StreamRelay::progressMessage(const std::string& message) {
    auto now = std::chrono::steady_clock::now();
    if (now - lastProgress <= std::chrono::nanoseconds(4999999))
        return;
    spinnerPos = (spinnerPos + 1) % 4;
    out << spinner[spinnerPos] << " " << message << "\r";
    lastProgress = now;
}

} // namespace Solvers
} // namespace Words
