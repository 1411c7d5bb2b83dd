#ifndef WORDS_SOLVERS_SOLVER_H
#define WORDS_SOLVERS_SOLVER_H

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "words/exceptions.h"
#include "words/words.h"

namespace Words {
namespace Solvers {

// The solving methods, one per solver keyword of the problem file.
enum class Types { SatGlucose = 0, SatGlucoseOld = 1, Reachability = 2 };

// The verdict of Solve.
enum class Result { HasSolution = 0, NoSolutionWithinBounds = 1, NoSolution = 2, Undecided = 3 };

// The verdict's name, for tools and test reports.
const char* resultName(Result result);

class OutOfMemoryException : public WordException {
  public:
    OutOfMemoryException() : WordException("Out of memory") {}
};

namespace Timing {

// Named timings in the order they were taken.
class Keeper {
  public:
    struct Entry {
        std::string name;
        double milliseconds; // a whole number of milliseconds
    };
    using const_iterator = std::vector<Entry>::const_iterator;

    void add(const std::string& name, double milliseconds) {
        entries.push_back({name, milliseconds});
    }
    const_iterator begin() const { return entries.begin(); }
    const_iterator end() const { return entries.end(); }
    size_t size() const { return entries.size(); }
    const Entry& operator[](size_t i) const { return entries[i]; }

  private:
    std::vector<Entry> entries;
};

// Measures the lifetime of its scope and records it, truncated to whole milliseconds.
class Timer {
  public:
    Timer(Keeper& keeper, const std::string& name);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

  private:
    std::string name;
    Keeper& keeper;
    std::chrono::steady_clock::time_point start;
};

} // namespace Timing

// Where a solver hands over its results.
class ResultGatherer {
  public:
    virtual ~ResultGatherer() = default;
    virtual void setSubstitution(Substitution& substitution) = 0; //
    virtual void diagnosticString(const std::string& text) = 0;   //
    virtual void timingInfo(const Timing::Keeper& keeper) = 0;    //
};

class DummyResultGatherer : public ResultGatherer {
  public:
    void setSubstitution(Substitution&) override {}
    void diagnosticString(const std::string&) override {}
    void timingInfo(const Timing::Keeper&) override {}
};

// Where a solver sends status and progress messages.
class MessageRelay {
  public:
    virtual ~MessageRelay() = default;
    virtual void pushMessage(const std::string& message) = 0;     // a line of its own
    virtual void progressMessage(const std::string& message) = 0; // an overwritten line, paced
};

class StreamRelay : public MessageRelay {
  public:
    explicit StreamRelay(std::ostream& out);
    void pushMessage(const std::string& message) override;
    void progressMessage(const std::string& message) override;

  private:
    std::ostream& out;
    const char spinner[4] = {'/', '-', '\\', '|'};
    size_t spinnerPos = 0;
    std::chrono::steady_clock::time_point lastProgress;
};

class Solver {
  public:
    virtual ~Solver() = default;
    virtual Result Solve(Options& options, MessageRelay& relay) = 0; //
    virtual void getResults(ResultGatherer& gatherer) = 0;           // after HasSolution
    virtual void enableDiagnosticOutput() = 0;                       // before Solve
};

// The factory: one entry per method, each defined beside its solver. The number is the solver's
// bound, stored unchanged.
template <Types T> std::unique_ptr<Solver> makeSolver(uint64_t bound);

} // namespace Solvers
} // namespace Words

#endif
