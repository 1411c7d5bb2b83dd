// A few whole runs of kelvane made in-process through the driver's run: the statuses come back
// to the caller instead of ending the process, with the output the program prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "driver/flow.h"
#include "stream_capture.h"

using namespace Words;

namespace {

struct Case {
    const char* name;
    std::vector<const char*> args; // FILE stands for the written input
    const char* input;             // written to FILE; null: no file
    const char* extension;
    Host::ExitStatus status;
    const char* stdoutEnd; // the end of standard output
    const char* stderrText;
};

const char* const solvable = "Variables {XY}\nTerminals {ab}\nEquation: XaY = YaX\n"
                             "LinConstraint: [>= +1|X|, +1]\n";
const char* const unsolvable = "Variables {X}\nTerminals {ab}\nEquation: aX = Xb\n";

const Case cases[] = {
    {"no file",
     {},
     nullptr,
     "",
     Host::ExitStatus::UsageError,
     "",
     "Configuration file not specified\n"},
    {"help", {"-h"}, nullptr, "", Host::ExitStatus::UsageError, "default 1; read by Auto)\n", ""},
    {"bad setting",
     {"--nielsen-share", "0", "FILE"},
     solvable,
     ".eq",
     Host::ExitStatus::UsageError,
     "",
     "the argument ('0') for option '--nielsen-share' is invalid"},
    {"sat solution",
     {"-n", "FILE"},
     "%sSatGlucose(3)\n",
     ".eq",
     Host::ExitStatus::SolutionFound,
     "Found a solution\n",
     ""},
    {"auto no solution",
     {"-n", "FILE"},
     "%uAuto(0)\n",
     ".eq",
     Host::ExitStatus::NoSolution,
     "Equation has no solution\n",
     ""},
    {"simplifiers decide",
     {"-n", "--simplify", "FILE"},
     "%uSatGlucose(1)\n",
     ".eq",
     Host::ExitStatus::NoSolution,
     "Equation has no solution\n",
     ""},
    {"bounds",
     {"-n", "FILE"},
     "%uSatGlucose(2)\n",
     ".eq",
     Host::ExitStatus::NoSolutionWithinBounds,
     "Equation has no solution due to set bounds\n",
     ""},
    {"no solver clause", {"-n", "FILE"}, "%s", ".eq", Host::ExitStatus::ProblemUnusable, "", ""},
    {"override",
     {"-n", "--solver", "Reachability(2)", "FILE"},
     "%sSatGlucose(1)\n",
     ".eq",
     Host::ExitStatus::SolutionFound,
     "Found a solution\n",
     ""},
    {"script",
     {"FILE"},
     "(declare-const x String)(assert (= (str.++ x \"a\") \"ba\"))(check-sat)",
     ".smt2",
     Host::ExitStatus::SolutionFound,
     "sat\n",
     ""},
};

std::string expand(const char* input) {
    std::string text = input;
    for (auto [mark, part] : {std::pair{"%s", solvable}, std::pair{"%u", unsolvable}}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, 2, part);
    }
    return text;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(DriverRun, ReturnsTheStatusOfEachKindOfEnd) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = testing::TempDir() + "driver_run" + c.extension;
        if (c.input)
            std::ofstream(file) << expand(c.input);
        std::vector<const char*> argv{"kelvane"};
        for (const char* arg : c.args)
            argv.push_back(std::string(arg) == "FILE" ? file.c_str() : arg);
        Host::ExitStatus status;
        std::string out;
        std::string err;
        {
            StreamCapture capturedOut(std::cout);
            StreamCapture capturedErr(std::cerr);
            status = Driver::run(static_cast<int>(argv.size()), argv.data());
            out = capturedOut.text();
            err = capturedErr.text();
        }
        std::remove(file.c_str());
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(endsWith(out, c.stdoutEnd)) << out;
        EXPECT_EQ(err, c.stderrText);
    }
}

// A method that claims a solution and hands over the one it was given.
class Claimant : public Solvers::Solver {
  public:
    explicit Claimant(std::map<std::string, std::string> values) : values(std::move(values)) {}
    Solvers::Result Solve(Options& problem, Solvers::MessageRelay&) override {
        for (Variable* variable : problem.context.getVariableAlphabet()) {
            const auto value = values.find(variable->getRepr());
            if (value == values.end())
                continue;
            Word word;
            for (char letter : value->second)
                for (Terminal* terminal : problem.context.getTerminalAlphabet())
                    if (terminal->getRepr() == std::string(1, letter))
                        word.append(terminal);
            substitution[variable] = word;
        }
        return Solvers::Result::HasSolution;
    }
    void getResults(Solvers::ResultGatherer& gatherer) override {
        gatherer.setSubstitution(substitution);
        gatherer.timingInfo(timings);
    }
    void enableDiagnosticOutput() override {}

  private:
    std::map<std::string, std::string> values;
    Substitution substitution;
    Solvers::Timing::Keeper timings;
};

// The driver prints a method's solution only after it satisfies the whole problem as read; a
// variable the solution leaves out counts as the empty word, as it is printed.
TEST(DriverRun, PrintsOnlyASolutionThatSatisfiesTheProblem) {
    struct Row {
        const char* name;
        std::map<std::string, std::string> values;
        Host::ExitStatus status;
        const char* stdoutEnd;
        const char* stderrText;
    };
    const Row rows[] = {
        {"a solution",
         {{"X", "a"}, {"Y", "aa"}},
         Host::ExitStatus::SolutionFound,
         "Y: aa\n\nEquations after substition\naaaa == aaaa\n\n"
         "Timing info\n\nFound a solution\n",
         ""},
        {"a wrong one",
         {{"X", "a"}, {"Y", "b"}},
         Host::ExitStatus::Undecided,
         "Equation might have solution\n",
         "kelvane: the method's solution fails the problem's check\n"},
        {"one that leaves a variable out",
         {{"Y", "b"}},
         Host::ExitStatus::Undecided,
         "Equation might have solution\n",
         "kelvane: the method's solution fails the problem's check\n"},
        {"the empty word left out",
         {{"Y", "a"}},
         Host::ExitStatus::SolutionFound,
         "X: \nY: a\n\nEquations after substition\naa == aa\n\n"
         "Timing info\n\nFound a solution\n",
         ""},
    };
    const std::string file = testing::TempDir() + "driver_check.eq";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(file) << "Variables {XY}\nTerminals {ab}\nEquation: XaY = YXa\n";
        Driver::CommandLine values;
        Options working;
        Options reference;
        std::optional<Solvers::Clause> clause;
        std::string out;
        std::string err;
        Host::ExitStatus status;
        {
            StreamCapture capturedOut(std::cout);
            StreamCapture capturedErr(std::cerr);
            ASSERT_TRUE(Driver::readProblem(file, working, reference, clause));
            Claimant claimant(row.values);
            Driver::CoutResultGatherer gatherer(reference);
            status = Driver::solveAndReport(values, claimant, working, reference, gatherer);
            out = capturedOut.text();
            err = capturedErr.text();
        }
        EXPECT_EQ(status, row.status);
        EXPECT_TRUE(endsWith(out, row.stdoutEnd)) << out;
        EXPECT_EQ(err, row.stderrText);
        EXPECT_EQ(out.find("Substitution"),
                  row.status == Host::ExitStatus::SolutionFound ? 0 : std::string::npos);
    }
    std::remove(file.c_str());
}

} // namespace
