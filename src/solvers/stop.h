#ifndef WORDS_SOLVERS_STOP_H
#define WORDS_SOLVERS_STOP_H

// A stop request shared between the threads of a portfolio: raised by the one that has the
// answer (or hit a fault), polled by the loops of every method still running. A method that
// sees it raised leaves by throwing Stopped; whatever it had found is of no use any more. A
// library call that polls nothing of ours (the integer library's) is hurried by a hook: while
// the hook lives, raising the flag calls it, on the raising thread.

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace Words {
namespace Solvers {

class StopFlag {
  public:
    StopFlag() = default;
    StopFlag(const StopFlag&) = delete;
    StopFlag& operator=(const StopFlag&) = delete;

    void raise() {
        std::lock_guard<std::mutex> lock(mutex);
        raised.store(true, std::memory_order_relaxed);
        for (const std::function<void()>* hook : hooks)
            (*hook)();
    }
    bool isRaised() const { return raised.load(std::memory_order_relaxed); }

    // Calls interrupt whenever flag (if any) is raised while it lives, at once when it is
    // raised already. interrupt must be quick and safe to call from another thread.
    class Hook {
      public:
        Hook(const StopFlag* flag, std::function<void()> interrupt)
            : flag(flag), interrupt(std::move(interrupt)) {
            if (!flag)
                return;
            std::lock_guard<std::mutex> lock(flag->mutex);
            flag->hooks.push_back(&this->interrupt);
            if (flag->isRaised())
                this->interrupt();
        }
        ~Hook() {
            if (!flag)
                return;
            std::lock_guard<std::mutex> lock(flag->mutex);
            auto& hooks = flag->hooks;
            for (size_t i = 0; i < hooks.size(); ++i)
                if (hooks[i] == &interrupt) {
                    hooks.erase(hooks.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        Hook(const Hook&) = delete;
        Hook& operator=(const Hook&) = delete;

      private:
        const StopFlag* flag;
        std::function<void()> interrupt;
    };

  private:
    std::atomic<bool> raised{false};
    // The hooks come and go with the searches of the threads that only read the flag.
    mutable std::mutex mutex;
    mutable std::vector<const std::function<void()>*> hooks;
};

// Not a std::exception, so that no handler meant for faults takes it for one.
struct Stopped {};

// Throws Stopped when stop is given and raised.
inline void pollStop(const StopFlag* stop) {
    if (stop && stop->isRaised())
        throw Stopped();
}

} // namespace Solvers
} // namespace Words

#endif
