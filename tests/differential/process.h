#ifndef KELVANE_TESTS_DIFFERENTIAL_PROCESS_H
#define KELVANE_TESTS_DIFFERENTIAL_PROCESS_H

#include <string>
#include <vector>

namespace Differential {

struct Outcome {
    int status = -1;       // exit status, or -1 when ended by a signal
    int signal = 0;        // the ending signal, if any
    bool timedOut = false; // killed at the deadline
    std::string out;       // standard output
    std::string err;       // standard error
};

// Runs argv[0] with the arguments, standard input from /dev/null, and collects both output
// streams. A run past the deadline is killed.
Outcome run(const std::vector<std::string>& argv, double timeoutSeconds);

// A short account of how the run ended, for messages.
std::string describe(const Outcome& outcome);

} // namespace Differential

#endif
