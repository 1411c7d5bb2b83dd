// A child process per piece of work, capped by an interval timer on its own CPU time (user and
// system, as the process cap counts it). The child hands its result back through a pipe and ends
// with _exit, so nothing of the parent's buffers or exit handlers runs twice.

#include "host/child.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <new>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Words {
namespace Host {

namespace {

// The child's exit codes for the ends other than a finished piece of work.
constexpr int timedOutCode = 97;
constexpr int processLimitCode = 98;
constexpr int outOfMemoryCode = 99;
constexpr int failedCode = 96;

volatile sig_atomic_t capExitCode = timedOutCode;

void capReached(int) {
    _exit(capExitCode);
}

unsigned long long milliseconds(const timeval& t) {
    return static_cast<unsigned long long>(t.tv_sec) * 1000 +
           static_cast<unsigned long long>(t.tv_usec) / 1000;
}

// What is left of this process's CPU cap, counting the children waited for; none without a cap.
bool processLeft(unsigned long long& left) {
    rlimit limit{};
    if (getrlimit(RLIMIT_CPU, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const unsigned long long used = milliseconds(self.ru_utime) + milliseconds(self.ru_stime) +
                                    milliseconds(children.ru_utime) +
                                    milliseconds(children.ru_stime);
    const unsigned long long cap = static_cast<unsigned long long>(limit.rlim_cur) * 1000;
    left = used < cap ? cap - used : 1;
    return true;
}

bool writeAll(int fd, const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void runChild(int fd, unsigned long long cap, bool capIsProcessLeft,
                           const std::function<std::string()>& work) {
    capExitCode = capIsProcessLeft ? processLimitCode : timedOutCode;
    struct sigaction action = {};
    action.sa_handler = capReached;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
    // The inherited cap would answer for the whole script; here it only ends the child.
    struct sigaction processCap = action;
    sigaction(SIGXCPU, &processCap, nullptr);
    itimerval timer{};
    timer.it_value.tv_sec = static_cast<time_t>(cap / 1000);
    timer.it_value.tv_usec = static_cast<suseconds_t>((cap % 1000) * 1000);
    if (cap == 0)
        timer.it_value.tv_usec = 1000;
    setitimer(ITIMER_PROF, &timer, nullptr);
    int code = 0;
    try {
        code = writeAll(fd, work()) ? 0 : failedCode;
    } catch (const std::bad_alloc&) {
        code = outOfMemoryCode;
    } catch (...) {
        code = failedCode;
    }
    _exit(code);
}

} // namespace

ChildOutcome runInChild(unsigned long long cpuMilliseconds,
                        const std::function<std::string()>& work) {
    unsigned long long left = 0;
    const bool processCapped = processLeft(left);
    const bool capIsProcessLeft = processCapped && left <= cpuMilliseconds;
    const unsigned long long cap = capIsProcessLeft ? left : cpuMilliseconds;
    ChildOutcome outcome;
    int fds[2];
    if (pipe(fds) != 0)
        return outcome;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return outcome;
    }
    if (pid == 0) {
        close(fds[0]);
        runChild(fds[1], cap, capIsProcessLeft, work);
    }
    close(fds[1]);
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) {
        outcome.output.clear();
        return outcome;
    }
    switch (WEXITSTATUS(status)) {
    case 0:
        outcome.end = ChildEnd::Finished;
        return outcome;
    case timedOutCode:
        outcome.end = ChildEnd::TimedOut;
        break;
    case processLimitCode:
        outcome.end = ChildEnd::ProcessLimitReached;
        break;
    case outOfMemoryCode:
        outcome.end = ChildEnd::OutOfMemory;
        break;
    default:
        break;
    }
    outcome.output.clear();
    return outcome;
}

} // namespace Host
} // namespace Words
