#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "parser/parser.h"
#include "reach/solver.h"
#include "solvers/solver.h"
#include "words/words.h"

using namespace Words;
using Solvers::Result;

namespace {

// A problem read by the parser, with the solver its file names.
struct Problem {
    explicit Problem(const std::string& text) {
        std::istringstream in(text);
        std::ostringstream messages;
        auto parser = Parser::Create(in);
        const auto clause = parser->Parse(options, messages);
        if (clause)
            solver = Solvers::makeSolver(*clause, Solvers::Settings());
        if (!solver)
            throw std::invalid_argument("no solver in: " + text + "\n" + messages.str());
    }

    Options options;
    std::unique_ptr<Solvers::Solver> solver;
};

class SilentRelay : public Solvers::MessageRelay {
  public:
    void pushMessage(const std::string& m) override { pushed.push_back(m); }
    void progressMessage(const std::string& m) override { progress.push_back(m); }

    std::vector<std::string> pushed;
    std::vector<std::string> progress;
};

// The substitution as "X=ab Y=", in variable order.
std::string show(const Solvers::Solver& solver, const Context& ctx) {
    const auto& substitution = dynamic_cast<const Reach::Solver&>(solver).getSubstitution();
    std::string text;
    for (Variable* var : ctx.getVariableAlphabet()) {
        auto value = substitution.find(var);
        if (value == substitution.end())
            continue;
        std::ostringstream word;
        word << value->second;
        text += (text.empty() ? "" : " ") + var->getRepr() + "=" + word.str();
    }
    return text;
}

struct Case {
    const char* problem;
    Result result;
    const char* substitution; // the first one found, "" when undecided
};

void check(const Case& c) {
    SCOPED_TRACE(c.problem);
    Problem p(c.problem);
    SilentRelay relay;
    EXPECT_EQ(p.solver->Solve(p.options, relay), c.result);
    EXPECT_EQ(show(*p.solver, p.options.context), c.substitution);
    EXPECT_TRUE(relay.pushed.empty());
}

} // namespace

TEST(ReachSolver, FindsTheSolutionTheSearchOrderReachesFirst) {
    const Case cases[] = {
        // No variable in the equation: the initial state reads through both words.
        {"Variables {X} Terminals {ab} Equation: ab = ab Reachability(1)", Result::HasSolution,
         "X="},
        {"Variables {X} Terminals {abc} Equation: ab = ac Reachability(1)", Result::Undecided, ""},
        // Ending X is offered after writing a, so it is explored first.
        {"Variables {X} Terminals {ab} Equation: aX = Xa Reachability(2)", Result::HasSolution,
         "X="},
        // The last terminal is explored first.
        {"Variables {XY} Terminals {ab} Equation: X = Y Reachability(1)", Result::HasSolution,
         "X=b Y=b"},
        {"Variables {X} Terminals {ab} Equation: aX = aa Reachability(2)", Result::HasSolution,
         "X=a"},
        {"Variables {X} Terminals {ab} Equation: X = aX Reachability(3)", Result::Undecided, ""},
        {"Variables {X} Terminals {ab} Equation: XbX = aba Reachability(1)", Result::HasSolution,
         "X=a"},
        // A value may fill every slot.
        {"Variables {XY} Terminals {ab} Equation: Xb = aY Reachability(1)", Result::HasSolution,
         "X=a Y=b"},
        // Every slot takes the last terminal first, so the longest values come first.
        {"Variables {XY} Terminals {ab} Equation: XaY = YaX Reachability(2)", Result::HasSolution,
         "X=bb Y=bb"},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(ReachSolver, BoundZeroMakesEveryVariableEmpty) {
    const Case cases[] = {
        {"Variables {XY} Terminals {ab} Equation: X = Y Reachability(0)", Result::HasSolution,
         "X= Y="},
        {"Variables {X} Terminals {ab} Equation: aX = a Reachability(0)", Result::HasSolution,
         "X="},
        {"Variables {XY} Terminals {ab} Equation: XaY = aYX Reachability(0)", Result::HasSolution,
         "X= Y="},
        {"Variables {X} Terminals {ab} Equation: aX = aa Reachability(0)", Result::Undecided, ""},
        {"Variables {X} Terminals {ab} Equation: X = aX Reachability(0)", Result::Undecided, ""},
    };
    for (const auto& c : cases)
        check(c);
}

// The search reads the first equation only; a candidate must also solve the other equations and
// meet every length constraint, or the search goes on.
TEST(ReachSolver, ClaimsOnlySubstitutionsThatSolveTheWholeProblem) {
    const Case cases[] = {
        // Alone, X = Y would give X = Y = b first.
        {"Variables {XY} Terminals {ab} Equation: X = Y Equation: aX = Ya Reachability(1)",
         Result::HasSolution, "X=a Y=a"},
        {"Variables {XY} Terminals {ab} Equation: X = Y Equation: X = aY Reachability(2)",
         Result::Undecided, ""},
        {"Variables {XY} Terminals {ab} Equation: X = Y LinConstraint: [>= +1|X|, +2] "
         "Reachability(2)",
         Result::HasSolution, "X=bb Y=bb"},
        {"Variables {XY} Terminals {ab} Equation: X = Y LinConstraint: [>= +1|X|, +2] "
         "Reachability(1)",
         Result::Undecided, ""},
        {"Variables {XY} Terminals {ab} Equation: XY = YX LinConstraint: [<= +2|X| +1|Y|, +1] "
         "LinConstraint: [> +1|Y|, +0] Reachability(2)",
         Result::HasSolution, "X= Y=b"},
        {"Variables {XY} Terminals {ab} Equation: X = Y LinConstraint: [< +1|X| +1|Y|, +1] "
         "Reachability(2)",
         Result::HasSolution, "X= Y="},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(ReachSolver, WithoutEquationsTheEmptySubstitutionIsTried) {
    const Case cases[] = {
        {"Variables {XY} Terminals {a} Reachability(3)", Result::HasSolution, "X= Y="},
        {"Variables {XY} Terminals {a} LinConstraint: [<= +1|X| +1|Y|, +0] Reachability(3)",
         Result::HasSolution, "X= Y="},
        {"Variables {XY} Terminals {a} LinConstraint: [>= +1|X|, +1] Reachability(3)",
         Result::Undecided, ""},
        // No slot is needed, so no bound is too large.
        {"Variables {X} Terminals {a} Reachability(4294967295)", Result::HasSolution, "X="},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(ReachSolver, BoundsTooLargeForMemoryRunOutOfMemory) {
    // The parser widens the signed 32-bit number, so 4294967295 arrives as 2^64 - 1.
    for (const char* bound : {"4294967295", "2147483648"}) {
        Problem p(std::string("Variables {XY} Terminals {ab} Equation: X = Y Reachability(") +
                  bound + ")");
        SilentRelay relay;
        EXPECT_THROW(p.solver->Solve(p.options, relay), Solvers::OutOfMemoryException) << bound;
    }
    // 2^61 slots of 8 bytes make 2^64 bytes, which wraps to 0 in 64 bits.
    for (uint64_t bound : {uint64_t(1) << 61, uint64_t(1) << 59, (uint64_t(1) << 40) + 1}) {
        Problem p("Variables {XY} Terminals {ab} Equation: X = Y Reachability(1)");
        auto solver = Solvers::makeSolver("Reachability", bound, Solvers::Settings());
        SilentRelay relay;
        EXPECT_THROW(solver->Solve(p.options, relay), Solvers::OutOfMemoryException) << bound;
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define KELVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVANE_ASAN 1
#endif
#endif

// Solves a problem whose slot arrays fit one by one but not all together under an address-space
// limit; ends with 30 if that surfaced as OutOfMemoryException.
[[noreturn]] void solveUnderTightMemory() {
    Problem p("Variables {X} Terminals {ab} Equation: X = aX Reachability(4000000)");
    unsigned long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t bytes = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    SilentRelay relay;
    try {
        p.solver->Solve(p.options, relay);
    } catch (const Solvers::OutOfMemoryException&) {
        _exit(30);
    }
    _exit(0);
}

TEST(ReachSolverDeathTest, RunningOutOfMemoryDuringTheSearchIsReported) {
#ifdef KELVANE_ASAN
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    EXPECT_EXIT(solveUnderTightMemory(), ::testing::ExitedWithCode(30), "");
#endif
}

TEST(ReachSolver, SendsTheWaitingCountForEveryStateTaken) {
    struct {
        const char* problem;
        std::vector<std::string> progress;
    } cases[] = {
        // The initial state offers end left, end right, a and b; b is a solution.
        {"Variables {XY} Terminals {ab} Equation: X = Y Reachability(1)", {"1", "4"}},
        {"Variables {X} Terminals {abc} Equation: ab = ac Reachability(1)", {"1", "1"}},
    };
    for (const auto& c : cases) {
        Problem p(c.problem);
        SilentRelay relay;
        p.solver->Solve(p.options, relay);
        EXPECT_EQ(relay.progress, c.progress) << c.problem;
        EXPECT_TRUE(relay.pushed.empty()) << c.problem;
    }
}

TEST(ReachSolver, HandsOverTheSubstitutionThenEmptyTimingsAndNoDiagnostics) {
    class Recorder : public Solvers::ResultGatherer {
      public:
        void setSubstitution(Substitution& s) override {
            calls.push_back("substitution of " + std::to_string(s.size()));
        }
        void diagnosticString(const std::string&) override { calls.push_back("diagnostics"); }
        void timingInfo(const Solvers::Timing::Keeper& k) override {
            calls.push_back("timings of " + std::to_string(k.size()));
        }
        std::vector<std::string> calls;
    };

    Problem p("Variables {XYZ} Terminals {ab} Equation: X = Y Reachability(1)");
    p.solver->enableDiagnosticOutput();
    SilentRelay relay;
    ASSERT_EQ(p.solver->Solve(p.options, relay), Result::HasSolution);
    Recorder recorder;
    p.solver->getResults(recorder);
    // Z, absent from the equation, gets its empty entry too.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"substitution of 3", "timings of 0"}));
    EXPECT_EQ(show(*p.solver, p.options.context), "X=b Y=b Z=");
}

TEST(ReachSolver, TheFactoryStoresTheBoundUnchanged) {
    for (uint64_t bound : {uint64_t(0), uint64_t(7), ~uint64_t(0)}) {
        auto solver = Solvers::makeSolver("Reachability", bound, Solvers::Settings());
        auto* reach = dynamic_cast<Reach::Solver*>(solver.get());
        ASSERT_NE(reach, nullptr);
        EXPECT_EQ(reach->getBound(), bound);
    }
}
