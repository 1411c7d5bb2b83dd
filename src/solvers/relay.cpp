// The stream relay: status lines as they come, progress paced by the wall clock.
#include "solvers/relay.h"

namespace Words {
namespace Solvers {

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
