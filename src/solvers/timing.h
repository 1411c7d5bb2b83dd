#ifndef WORDS_SOLVERS_TIMING_H
#define WORDS_SOLVERS_TIMING_H

// Named timings that a solver takes and hands over with its results.

#include <chrono>
#include <string>
#include <vector>

namespace Words {
namespace Solvers {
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
} // namespace Solvers
} // namespace Words

#endif
