#ifndef WORDS_AUTO_PORTFOLIO_H
#define WORDS_AUTO_PORTFOLIO_H

// The automatic strategy on several threads: its methods, each in a variant of its own (a
// lane), run side by side instead of in turns. The first lane with an answer that passes its
// exact check wins; a stop flag, polled by every lane's loops, ends the others, and no thread
// outlives the call. Every answer is exact, so the verdict does not depend on which lane wins;
// the solution printed may.
//
// The lanes, in the order the threads take them: the Nielsen search as the strategy runs it; the
// SAT iterations with the SAT library of the settings; the Nielsen search with restarts in the
// rarest-variables order (search.h), each restart on a seed of its own; the SAT iterations with
// the other library; then, up to eight lanes, more Nielsen searches with restarts, on seeds of
// their own. A SAT lane has its share of the sat-memory budget, so that the budget holds for the
// whole process.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nielsen/adapter.h"
#include "solvers/result.h"
#include "solvers/settings.h"
#include "words/words.h"

namespace Words {
namespace Auto {

struct PortfolioAnswer {
    Solvers::Result result = Solvers::Result::Undecided;
    Substitution substitution;      // after HasSolution: checked against the reference
    std::vector<std::string> lines; // what the lanes did, for diagnostics
};

// Runs threads lanes (at most as many as there are) on problem, as the simplifiers left it and
// as translated; turns (0: none) bounds each lane's turns, as Auto(N) does on one thread.
// HasSolution, NoSolution or Undecided; OutOfMemoryException when memory ran out in a lane
// before any answer; nothing when not even one thread could be started.
std::optional<PortfolioAnswer> runPortfolio(const Options& problem, const Options& reference,
                                            const Nielsen::Translation& translation,
                                            const Solvers::Settings& settings, uint64_t turns,
                                            unsigned threads);

} // namespace Auto
} // namespace Words

#endif
