/*
 * Starts a child program, gathers its standard output and error through two pipes, and ends it
 * with SIGKILL when it outlives the deadline. run first reads until both streams close and then
 * waits for the exit, with one deadline spanning both phases. describe turns the resulting Outcome
 * into text.
 */
#include "process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Differential {

Outcome run(const std::vector<std::string>& argv, double timeoutSeconds) {
    Outcome outcome;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        outcome.err = "pipe failed";
        return outcome;
    }
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which stay alive through execv; the null pointer
    // after them ends the list.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        execv(args[0], args.data());
        // Reached only when execv fails. Descriptor 2 is already the error pipe, so the message
        // lands in the parent's outcome.err, and _exit leaves without flushing stdio buffers
        // copied from the parent.
        dprintf(2, "cannot run %s: %s\n", args[0], strerror(errno));
        _exit(127);
    }
    // The parent must give up its write ends, or read would never report the end of a stream.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        outcome.err = "fork failed";
        return outcome;
    }

    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&outcome.out, &outcome.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            kill(pid, SIGKILL);
            outcome.timedOut = true;
            break;
        }
        int ready = poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the other stream can still be waited for.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0)
            close(fd.fd);
    }
    // Both streams may close before the program ends; the deadline still holds.
    int wstatus = 0;
    while (true) {
        // After a kill a blocking wait is fine, since the child is ending. Otherwise WNOHANG
        // returns at once, so the loop can watch the deadline.
        pid_t done = waitpid(pid, &wstatus, outcome.timedOut ? 0 : WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (done == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(pid, SIGKILL);
                outcome.timedOut = true;
            } else {
                usleep(1000);
            }
        }
    }
    if (WIFEXITED(wstatus)) {
        outcome.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        outcome.signal = WTERMSIG(wstatus);
    }
    return outcome;
}

std::string describe(const Outcome& outcome) {
    // Tested first because a run killed at the deadline normally carries SIGKILL as its signal
    // too.
    if (outcome.timedOut)
        return "timed out";
    if (outcome.signal != 0)
        return std::string("killed by signal ") + strsignal(outcome.signal);
    return "status " + std::to_string(outcome.status);
}

} // namespace Differential
