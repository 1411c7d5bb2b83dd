#ifndef WORDS_AUTO_SHARES_H
#define WORDS_AUTO_SHARES_H

// Who takes the automatic strategy's next turn, and how long a SAT turn may run: the time is
// shared by CPU seconds, and the shares follow progress. The Nielsen method has its share of the
// time used so far (nielsen-share); while its frontier shrinks from one turn to the next it keeps
// the turn until it has used a larger one (the SAT method's share cut by progressLead), so that a
// search closing in on its answer is not interrupted for iterations that are unlikely to beat it.
// The SAT method grows its bound in a turn until it has caught up with its share; a method that
// ended leaves every later turn to the other.

#include <cstdint>
#include <limits>

namespace Words {
namespace Auto {

enum class Method { Nielsen, Sat, None };

class Shares {
  public:
    explicit Shares(uint64_t nielsenPercent)
        : nielsenPercent(static_cast<double>(nielsenPercent)) {}

    // Whose turn is next: None once both ended.
    Method next() const;
    // The CPU seconds the next SAT turn may take: until the SAT method has its share of the time
    // used, at least minimumSatSlice; without end once the Nielsen method ended.
    double satSlice() const;
    // A turn ended: its seconds, and for the Nielsen method the systems left on its frontier.
    void nielsenTurn(double seconds, uint64_t frontier);
    void satTurn(double seconds);
    void end(Method method); // it will take no more turns

    // Reading state
    double secondsOf(Method method) const {
        return method == Method::Nielsen ? nielsenSeconds : satSeconds;
    }
    bool progressing() const { return nielsenProgress; } // the last Nielsen turn's frontier shrank

    static constexpr double minimumSatSlice = 0.02;
    static constexpr double progressLead = 4; // the SAT share is divided by it during progress

  private:
    double nielsenShare() const; // percent, with progress
    double nielsenPercent;
    double nielsenSeconds = 0;
    double satSeconds = 0;
    bool nielsenActive = true;
    bool satActive = true;
    bool nielsenProgress = false;
    uint64_t lastFrontier = std::numeric_limits<uint64_t>::max();
};

} // namespace Auto
} // namespace Words

#endif
