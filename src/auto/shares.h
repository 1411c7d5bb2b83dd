#ifndef WORDS_AUTO_SHARES_H
#define WORDS_AUTO_SHARES_H

// Who takes the automatic strategy's next turn, and how long it may run: the time is shared by
// CPU seconds, and the shares follow progress. The Nielsen method has its share of the time used
// so far (nielsen-share); while its frontier shrinks from one turn to the next its share grows
// (the SAT method's is cut by progressLead), so that a search closing in on its answer is not
// interrupted for iterations that are unlikely to beat it. A turn goes to the method behind its
// share and lasts until that method is ahead by a quantum, a quarter of the time used so far (at
// least minimumSlice): the turns grow with the run, so there are few of them, and neither method
// waits long for its next one. A method that ended leaves every later turn to the other.
// A step of the SAT method that cannot be stopped (the clauses of one equation) and is foreseen
// to take longer than its turn waits: its seconds count as the SAT method's already, so the
// Nielsen method runs until it has its share beside them, and then the SAT turn is long enough
// for the step. A search about to answer is then not held up by an encoding larger than its own
// remaining work.

#include <cstdint>
#include <limits>
#include <vector>

namespace Words {
namespace Sat {
struct IterationStatistics;
}

namespace Auto {

enum class Method { Nielsen, Sat, None };

class Shares {
  public:
    explicit Shares(uint64_t nielsenPercent)
        : nielsenPercent(static_cast<double>(nielsenPercent)) {}

    // Whose turn is next: None once both ended.
    Method next() const;
    // The CPU seconds a turn of method may take; without end once the other method ended.
    double sliceOf(Method method) const;
    // A turn ended: its seconds, and for the Nielsen method the systems left on its frontier.
    void nielsenTurn(double seconds, uint64_t frontier);
    void satTurn(double seconds); // ends a wait
    // The SAT method's next step is foreseen to take seconds, more than its turn had left.
    void satWaits(double seconds) { satPending = seconds; }
    void end(Method method); // it will take no more turns

    // Reading state
    double secondsOf(Method method) const {
        return method == Method::Nielsen ? nielsenSeconds : satSeconds;
    }
    bool progressing() const { return nielsenProgress; } // the last Nielsen turn's frontier shrank

    static constexpr double minimumSlice = 0.05;
    static constexpr double quantumShare = 0.25; // of the time used so far
    static constexpr double progressLead = 4;    // the SAT share is divided by it during progress

  private:
    double nielsenShare() const; // percent, with progress
    double nielsenPercent;
    double nielsenSeconds = 0;
    double satSeconds = 0;
    double satPending = 0; // the foreseen seconds of the step the SAT method waits with
    bool nielsenActive = true;
    bool satActive = true;
    bool nielsenProgress = false;
    uint64_t lastFrontier = std::numeric_limits<uint64_t>::max();
};

// The CPU seconds the clauses still to build of the SAT method's iteration under way will take,
// at the time per clause of the iterations so far that built many, or a guess before any did
// (0.15 to 0.2 microseconds a clause were measured on planted problems and scripts). A clause can
// cost more in a larger encoding (six times as much was measured from one iteration to the
// next): for a step many times larger than any built so far the time per clause is at least the
// guess, so that such a step is not foreseen to be short.
constexpr double guessedSecondsPerClause = 0.2e-6;
double foreseenEncodingSeconds(const std::vector<Sat::IterationStatistics>& iterations,
                               double clausesToBuild);

} // namespace Auto
} // namespace Words

#endif
