#ifndef WORDS_SOLVERS_GATHERER_H
#define WORDS_SOLVERS_GATHERER_H

// Where a solver hands over its results after it found a solution.

#include <optional>
#include <string>

#include "solvers/timing.h"
#include "words/words.h"

namespace Words {
namespace Solvers {

class ResultGatherer {
  public:
    virtual ~ResultGatherer() = default;
    virtual void setSubstitution(Substitution& substitution) = 0;
    virtual void diagnosticString(const std::string& text) = 0;
    virtual void timingInfo(const Timing::Keeper& keeper) = 0;
};

// Takes everything and keeps nothing.
class DummyResultGatherer : public ResultGatherer {
  public:
    void setSubstitution(Substitution&) override {}
    void diagnosticString(const std::string&) override {}
    void timingInfo(const Timing::Keeper&) override {}
};

// Keeps the substitution and nothing else.
class SubstitutionKeeper : public DummyResultGatherer {
  public:
    void setSubstitution(Substitution& s) override { substitution = s; }
    Substitution substitution;
};

// Keeps everything a solver hands over, so that it can be looked at before it is passed on.
class ResultKeeper : public ResultGatherer {
  public:
    void setSubstitution(Substitution& s) override { substitution = s; }
    void diagnosticString(const std::string& text) override { diagnostics = text; }
    void timingInfo(const Timing::Keeper& keeper) override { timings = keeper; }
    // Passes on what was kept, in the order a solver hands it over.
    void passOn(ResultGatherer& gatherer) {
        gatherer.setSubstitution(substitution);
        gatherer.timingInfo(timings);
        if (diagnostics)
            gatherer.diagnosticString(*diagnostics);
    }

    Substitution substitution;
    Timing::Keeper timings;
    std::optional<std::string> diagnostics; // none unless the solver gave some
};

} // namespace Solvers
} // namespace Words

#endif
