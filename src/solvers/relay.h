#ifndef WORDS_SOLVERS_RELAY_H
#define WORDS_SOLVERS_RELAY_H

// Where a solver sends status and progress messages while it runs.

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace Words {
namespace Solvers {

class MessageRelay {
  public:
    virtual ~MessageRelay() = default;
    virtual void pushMessage(const std::string& message) = 0;     // a line of its own
    virtual void progressMessage(const std::string& message) = 0; // an overwritten line, paced
};

// Writes messages to a stream; progress goes on one overwritten line behind a spinner, at most
// one every 5 ms of wall-clock time.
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

// Swallows every message.
class QuietRelay : public MessageRelay {
  public:
    void pushMessage(const std::string&) override {}
    void progressMessage(const std::string&) override {}
};

} // namespace Solvers
} // namespace Words

#endif
