#ifndef WORDS_HOST_CHILD_H
#define WORDS_HOST_CHILD_H

// Work run in a child process under a CPU-time cap of its own, so that a cap reached ends only
// that work and the caller goes on (a script's check-sat under a per-query limit). The whole
// process's CPU cap (-C) still holds: the child's cap is the smaller of its own and what the
// process and its children have left of theirs.

#include <functional>
#include <string>

namespace Words {
namespace Host {

enum class ChildEnd {
    Finished,            // the work returned; its text is in output
    TimedOut,            // the work's own cap was reached
    ProcessLimitReached, // what was left of the process's CPU cap was used up
    OutOfMemory,         // the work ran out of memory
    Failed               // no child could be started, or it ended otherwise
};

struct ChildOutcome {
    ChildEnd end = ChildEnd::Failed;
    std::string output;
};

// Runs work in a child with at most cpuMilliseconds of CPU time and returns what it returned.
// Standard output must be flushed before: the child writes nothing there.
ChildOutcome runInChild(unsigned long long cpuMilliseconds,
                        const std::function<std::string()>& work);

} // namespace Host
} // namespace Words

#endif
