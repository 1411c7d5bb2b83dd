// The portfolio of the automatic strategy (see portfolio.h): the lanes, the board where the first
// answer is kept, and the threads that run the lanes until then.

#include "auto/portfolio.h"
#include "auto/turns.h"

#include <time.h>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "lia/set.h"
#include "nielsen/search.h"
#include "sat/solver.h"
#include "solvers/out_of_memory.h"
#include "solvers/stop.h"
#include "words/solution.h"

namespace Words {
namespace Auto {

namespace {

using Solvers::Result;

// Where the lanes leave their answers: the first one counts. A fault (memory run out, or an
// exception no lane expects) ends the portfolio too, unless an answer came first.
class Board {
  public:
    explicit Board(size_t lanes) : running(lanes) {}

    // Keeps the answer when it is the first; raises the stop flag either way.
    void offer(Result result, Substitution substitution, const std::string& by) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!over()) {
                answer.result = result;
                answer.substitution = std::move(substitution);
                winner = by;
                decided = true;
            }
        }
        stop.raise();
        changed.notify_all();
    }
    void fail(bool outOfMemory, std::exception_ptr what) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!over()) {
                ranOutOfMemory = outOfMemory;
                fault = what;
            }
        }
        stop.raise();
        changed.notify_all();
    }
    void finished() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            --running;
        }
        changed.notify_all();
    }
    // Until an answer, a fault, or every lane gave up.
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return over() || running == 0; });
    }

    Solvers::StopFlag stop;
    // Read after every thread was joined.
    PortfolioAnswer answer;
    std::string winner;
    bool decided = false;
    bool ranOutOfMemory = false;
    std::exception_ptr fault;

  private:
    bool over() const { return decided || ranOutOfMemory || fault; }

    std::mutex mutex;
    std::condition_variable changed;
    size_t running;
};

// One lane: the work its thread runs.
class Lane {
  public:
    explicit Lane(std::string name) : name(std::move(name)) {}
    virtual ~Lane() = default;
    virtual void run(Board& board) = 0; // offers an answer, or returns having given up

    const std::string name;
    std::vector<std::string> lines;
    double cpuSeconds = 0; // of its thread
};

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The Nielsen search in turns of growing budgets. With restarts, each turn is a search of its own
// in the rarest-variables order on a seed of its own, each twice as long as the last: the orders
// differ in which solution they reach first, and no restart loses more than the one before it
// took. Every restart's verdict is exact on its own.
class NielsenLane : public Lane {
  public:
    NielsenLane(std::string name, const Nielsen::Translation& translation, const Options& reference,
                const Solvers::Settings& settings, uint64_t turns, bool restarts,
                uint64_t firstSeed)
        : Lane(std::move(name)), translation(translation), reference(reference), settings(settings),
          turns(turns), restarts(restarts), firstSeed(firstSeed) {}

    void run(Board& board) override {
        uint64_t budget = settings.nielsenFirstTurn;
        std::unique_ptr<Nielsen::Search> search;
        for (uint64_t turn = 0; turns == 0 || turn < turns; ++turn) {
            if (!search || restarts) {
                // The search, its integer library and all their sets live and die on this
                // thread.
                Nielsen::SearchSettings order;
                if (restarts) {
                    order.order = Nielsen::SplitOrder::RarestVariables;
                    order.seed = firstSeed + turn;
                }
                search.reset();
                search = std::make_unique<Nielsen::Search>(translation.problem, order);
                search->stopOn(&board.stop);
            }
            Nielsen::Outcome outcome;
            try {
                outcome = search->run(budget);
            } catch (const Lia::QuotaExceeded&) {
                outcome = Nielsen::Outcome::Unknown;
            } catch (const Lia::Error&) {
                outcome = Nielsen::Outcome::Unknown;
            }
            lines.push_back((restarts
                                 ? "restart with seed " + std::to_string(firstSeed + turn) + ", "
                                 : std::string()) +
                            "Nielsen turn of " + std::to_string(budget) + " systems");
            budget = grown(budget, restarts ? 2 : settings.nielsenGrowth);
            switch (outcome) {
            case Nielsen::Outcome::Sat: {
                Substitution found = Nielsen::toSubstitution(translation, search->solution());
                if (satisfies(reference, found))
                    board.offer(Result::HasSolution, std::move(found), name);
                return;
            }
            case Nielsen::Outcome::Unsat:
                if (translation.complete)
                    board.offer(Result::NoSolution, {}, name);
                return;
            case Nielsen::Outcome::Unknown:
                // A restart's search that gave up a branch leaves nothing for the next one.
                return;
            case Nielsen::Outcome::BudgetSpent:
                break;
            }
        }
    }

  private:
    const Nielsen::Translation& translation;
    const Options& reference;
    const Solvers::Settings& settings;
    uint64_t turns;
    bool restarts;
    uint64_t firstSeed;
};

// The SAT iterations, one a turn, stepped so that a raised stop ends the one under way soon.
class SatLane : public Lane {
  public:
    SatLane(std::string name, const Options& problem, const Options& reference,
            Solvers::Settings settings, uint64_t turns)
        : Lane(std::move(name)), problem(problem), reference(reference),
          settings(std::move(settings)), turns(turns) {
        // The SAT method reads no memberships: its "no solution" without them holds with them
        // too, and its solutions are checked against the problem with them.
        this->problem.memberships.clear();
    }

    void run(Board& board) override {
        Sat::Stepped<true> sat(problem, settings);
        size_t reported = 0;
        for (uint64_t turn = 0; turns == 0 || turn < turns; ++turn) {
            const size_t before = sat.iterationStatistics().size();
            const Result result = sat.advance(
                [&] { return board.stop.isRaised() || sat.iterationStatistics().size() > before; });
            Solvers::pollStop(&board.stop);
            const auto& iterations = sat.iterationStatistics();
            for (; reported < iterations.size(); ++reported) {
                const Sat::IterationStatistics& iteration = iterations[reported];
                const std::string number = std::to_string(reported + 1);
                lines.push_back(
                    iteration.overBudget
                        ? "SAT iteration " + number + " skipped: its encoding would take " +
                              std::to_string(static_cast<uint64_t>(iteration.estimatedBytes) >>
                                             20) +
                              " MiB, past the lane's budget"
                        : "SAT iteration " + number + " with " + Sat::nameOf(iteration.library));
            }
            if (!sat.isFinished())
                continue;
            if (result == Result::HasSolution) {
                Substitution found = sat.solution();
                if (satisfies(reference, found))
                    board.offer(Result::HasSolution, std::move(found), name);
            } else if (result == Result::NoSolution) {
                board.offer(Result::NoSolution, {}, name);
            }
            return; // finished: solved, or given up
        }
    }

  private:
    Options problem; // its own copy
    const Options& reference;
    Solvers::Settings settings;
    uint64_t turns;
};

// Beyond these, more threads add nothing.
constexpr size_t mostLanes = 8;

Sat::Library otherLibrary(Sat::Library library) {
    return library == Sat::Library::MiniSat ? Sat::Library::CaDiCaL : Sat::Library::MiniSat;
}

// The first `threads` lanes of the order in portfolio.h.
std::vector<std::unique_ptr<Lane>> makeLanes(const Options& problem, const Options& reference,
                                             const Nielsen::Translation& translation,
                                             const Solvers::Settings& settings, uint64_t turns,
                                             unsigned threads) {
    enum class Kind { Nielsen, Sat, NielsenRestarts, SatOther };
    std::vector<Kind> kinds = {Kind::Nielsen, Kind::Sat, Kind::NielsenRestarts, Kind::SatOther};
    while (kinds.size() < threads && kinds.size() < mostLanes)
        kinds.push_back(Kind::NielsenRestarts);
    if (kinds.size() > threads)
        kinds.resize(threads);
    size_t satLanes = 0;
    for (Kind kind : kinds)
        satLanes += kind == Kind::Sat || kind == Kind::SatOther;
    Solvers::Settings satSettings = settings;
    if (satLanes > 1 && settings.satMemory != 0)
        satSettings.satMemory = std::max<uint64_t>(1, settings.satMemory / satLanes);
    std::vector<std::unique_ptr<Lane>> lanes;
    uint64_t restartLanes = 0;
    for (Kind kind : kinds) {
        switch (kind) {
        case Kind::Nielsen:
            lanes.push_back(std::make_unique<NielsenLane>("the Nielsen method", translation,
                                                          reference, settings, turns, false, 0));
            break;
        case Kind::NielsenRestarts:
            // Seeds far apart, so that no two lanes search in the same order.
            lanes.push_back(std::make_unique<NielsenLane>("the Nielsen method with restarts",
                                                          translation, reference, settings, turns,
                                                          true, 1 + (restartLanes++ << 32)));
            break;
        case Kind::Sat:
        case Kind::SatOther: {
            Solvers::Settings own = satSettings;
            if (kind == Kind::SatOther)
                own.satLibrary = otherLibrary(settings.satLibrary);
            lanes.push_back(std::make_unique<SatLane>(std::string("the SAT method with ") +
                                                          Sat::nameOf(own.satLibrary),
                                                      problem, reference, own, turns));
            break;
        }
        }
    }
    return lanes;
}

// A lane's thread: whatever ends its work is left on the board.
void runLane(Lane& lane, Board& board) {
    const double start = threadCpuSeconds();
    try {
        Solvers::translateOutOfMemory([&] { lane.run(board); });
    } catch (const Solvers::Stopped&) {
    } catch (const Solvers::OutOfMemoryException&) {
        board.fail(true, nullptr);
    } catch (...) {
        board.fail(false, std::current_exception());
    }
    lane.cpuSeconds = threadCpuSeconds() - start;
    board.finished();
}

} // namespace

std::optional<PortfolioAnswer> runPortfolio(const Options& problem, const Options& reference,
                                            const Nielsen::Translation& translation,
                                            const Solvers::Settings& settings, uint64_t turns,
                                            unsigned threads) {
    std::vector<std::unique_ptr<Lane>> lanes =
        makeLanes(problem, reference, translation, settings, turns, threads);
    Board board(lanes.size());
    // Every thread started is stopped and joined on every way out, exceptions included.
    struct Threads {
        Board& board;
        std::vector<std::thread> running;
        void joinAll() {
            board.stop.raise();
            for (std::thread& thread : running)
                if (thread.joinable())
                    thread.join();
        }
        ~Threads() { joinAll(); }
    } lanesRunning{board, {}};
    lanesRunning.running.reserve(lanes.size());
    for (size_t i = 0; i < lanes.size(); ++i) {
        try {
            lanesRunning.running.emplace_back(runLane, std::ref(*lanes[i]), std::ref(board));
        } catch (const std::exception&) {
            // Too few threads or too little memory to start one: the lanes not started count
            // as given up.
            for (size_t j = i; j < lanes.size(); ++j)
                board.finished();
            break;
        }
    }
    const size_t started = lanesRunning.running.size();
    if (started == 0)
        return std::nullopt;
    board.wait();
    lanesRunning.joinAll();
    PortfolioAnswer answer = std::move(board.answer);
    for (size_t i = 0; i < started; ++i) {
        const std::string lane = "lane " + std::to_string(i + 1) + ", " + lanes[i]->name + ": ";
        for (const std::string& line : lanes[i]->lines)
            answer.lines.push_back(lane + line);
        answer.lines.push_back(lane +
                               std::to_string(static_cast<long>(lanes[i]->cpuSeconds * 1000)) +
                               " ms of CPU time");
    }
    if (board.decided) {
        answer.lines.push_back(
            std::string(answer.result == Result::HasSolution ? "solved by " : "no solution, by ") +
            board.winner);
        return answer;
    }
    if (board.ranOutOfMemory)
        throw Solvers::OutOfMemoryException();
    if (board.fault)
        std::rethrow_exception(board.fault);
    answer.result = Result::Undecided;
    return answer;
}

} // namespace Auto
} // namespace Words
