#ifndef WORDS_SOLVERS_GATHERER_H
#define WORDS_SOLVERS_GATHERER_H

// Where a solver hands over its results after it found a solution.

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

} // namespace Solvers
} // namespace Words

#endif
