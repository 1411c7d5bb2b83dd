// Resource limits through the POSIX rlimits. Only the soft limit is set and only while the hard
// limit is unlimited, so a limit the caller's shell imposed is never weakened or silently kept.
#include "host/linux.h"

#include "host/exit_status.h"

#include <csignal>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>

namespace Words {
namespace Host {

namespace {

// Sets the soft limit of resource to value, provided the hard limit is unlimited.
bool setSoftLimit(int resource, rlim_t value) {
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_max != RLIM_INFINITY)
        return false;
    limit.rlim_cur = value;
    return setrlimit(resource, &limit) == 0;
}

// A byte count that does not fit would wrap into a tiny limit.
bool megabytesToBytes(unsigned long megabytes, rlim_t& bytes) {
    constexpr unsigned shift = 20;
    if (megabytes > (std::numeric_limits<rlim_t>::max() >> shift))
        return false;
    bytes = static_cast<rlim_t>(megabytes) << shift;
    return true;
}

} // namespace

bool setCPULimit(unsigned long seconds, std::ostream& os, TimeoutReport report) {
    if (!setSoftLimit(RLIMIT_CPU, static_cast<rlim_t>(seconds))) {
        os << "Failed setting CPU-limit" << std::endl;
        return false;
    }
    os << "Set CPU-limit to " << seconds << " second(s)" << std::endl;
    struct sigaction action = {};
    action.sa_handler =
        report == TimeoutReport::Plain ? cpu_limit_reached : cpu_limit_reached_in_script;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXCPU, &action, nullptr);
    return true;
}

bool setVMLimit(unsigned long megabytes, std::ostream& os) {
    rlim_t bytes = 0;
    if (!megabytesToBytes(megabytes, bytes) || !setSoftLimit(RLIMIT_AS, bytes)) {
        os << "Failed setting VM-limit" << std::endl;
        return false;
    }
    os << "Set VM-limit to " << megabytes << " MB" << std::endl;
    return true;
}

// Both run inside the signal: only async-signal-safe calls, no stream, no exit handlers.
void cpu_limit_reached(int) {
    static const char message[] = "Timed out\n";
    ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    (void)written;
    _exit(code(ExitStatus::TimedOut));
}

void cpu_limit_reached_in_script(int signal) {
    // Responses are flushed as they are written, so the answer starts a line of its own.
    static const char answer[] = "unknown\n";
    ssize_t written = write(STDOUT_FILENO, answer, sizeof answer - 1);
    (void)written;
    cpu_limit_reached(signal);
}

uint64_t peakResidentBytes() {
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024; // Linux counts kilobytes
}

} // namespace Host
} // namespace Words
