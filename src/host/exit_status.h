#ifndef WORDS_HOST_EXIT_STATUS_H
#define WORDS_HOST_EXIT_STATUS_H

// The exit statuses of both programs, named after what they tell the caller.

namespace Words {
namespace Host {

enum class ExitStatus : int {
    SolutionFound = 0,           // kelvane: a solution was found and printed
    ScriptWritten = 0,           // kelvane2smt: the script was written
    NoSolution = 1,              // kelvane: the problem has no solution
    ConversionFailed = 1,        // kelvane2smt: the problem did not parse or could not be written
    NoSolutionWithinBounds = 10, // kelvane: none within the method's bounds
    Undecided = 20,              // kelvane: the method gave up
    OutOfMemory = 30,            // kelvane: "Ran out of memory"
    TimedOut = 40,               // kelvane: the CPU limit was reached
    ProblemUnusable = 50,        // kelvane: a limit was refused, the file did not parse or names
                                 // no method, or an SMT-LIB script answered no check-sat
    UsageError = 255             // command-line error, no problem file, undeclared symbol
};

inline int code(ExitStatus status) {
    return static_cast<int>(status);
}

} // namespace Host
} // namespace Words

#endif
