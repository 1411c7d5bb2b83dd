// The settings table: its rows read what they show and refuse what is out of range, and every
// setting reaches the method on every road: the problem file's solver (set on the command line
// or in the environment), a script's check-sat (set on the command line or by set-option), and
// the automatic strategy's own SAT and Nielsen turns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "driver/commandline.h"
#include "driver/flow.h"
#include "driver/script.h"
#include "solvers/methods.h"
#include "solvers/settings.h"
#include "stream_capture.h"

using namespace Words;
using namespace Words::Driver;

namespace {

// A value other than the default for each setting, and values each must refuse.
struct Row {
    const char* name;
    const char* value;
    std::vector<const char*> refused;
};
const Row rows[] = {
    {"sat-library", "cadical", {"glucose", "MiniSat", ""}},
    {"sat-turns", "0,0,1000000000", {"1,2", "1,2,3,4", "a,b,c", "1,,3"}},
    {"sat-memory", "64", {"-1", "1099511627777", "64 MiB"}},
    {"nielsen-first-turn", "7", {"0", "-1", "1099511627777", "7x"}},
    {"nielsen-growth", "3", {"0", "65", "two"}},
    {"nielsen-share", "90", {"0", "100", "50.5"}},
    {"threads", "4", {"0", "65", "four"}},
};

TEST(Settings, EveryRowIsTestedAndReadsWhatItShows) {
    ASSERT_EQ(Solvers::settingsTable().size(), std::size(rows));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Solvers::Setting* setting = Solvers::findSetting(row.name);
        ASSERT_NE(setting, nullptr);
        Solvers::Settings settings;
        std::string why;
        ASSERT_TRUE(setting->read(row.value, settings, why)) << why;
        EXPECT_EQ(setting->show(settings), row.value);
        EXPECT_NE(setting->show(Solvers::Settings()), row.value);
        for (const char* bad : row.refused) {
            Solvers::Settings untouched;
            EXPECT_FALSE(setting->read(bad, untouched, why)) << bad;
            EXPECT_FALSE(why.empty());
            EXPECT_EQ(Solvers::describe(untouched), Solvers::describe(Solvers::Settings()));
        }
    }
}

bool readArguments(std::vector<const char*> args, CommandLine& values) {
    args.insert(args.begin(), "kelvane");
    auto options = describeOptions(values);
    return readCommandLine(static_cast<int>(args.size()), args.data(), options, values) &&
           readEnvironment(values);
}

class Environment {
  public:
    Environment(const std::string& name, const std::string& value) : name(name) {
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~Environment() { unsetenv(name.c_str()); }

  private:
    std::string name;
};

class Lines : public Solvers::MessageRelay {
  public:
    void pushMessage(const std::string& m) override { text += m + "\n"; }
    void progressMessage(const std::string&) override {}
    std::string text;
};

// Two equations that neither the simplifiers nor one Nielsen system decide, so that the strategy
// takes turns of both kinds.
const char* const problemFile = "Variables {XY}\nTerminals {ab}\n"
                                "Equation: XaY = YaX\nEquation: XbY = YbX\n"
                                "LinConstraint: [>= +1|X| +1|Y|, +5]\nAuto(0)\n";
const char* const script = "(declare-const x String)(declare-const y String)\n"
                           "(assert (= (str.++ x \"a\" y) (str.++ y \"a\" x)))\n"
                           "(assert (= (str.++ x \"b\" y) (str.++ y \"b\" x)))\n"
                           "(assert (>= (+ (str.len x) (str.len y)) 5))\n(check-sat)\n";

// The strategy's diagnostics on the problem file, read and built as the driver does.
// ctest runs the tests of this file side by side in processes of their own: each writes its own
// files.
std::string uniqueTempFile(const std::string& name) {
    return testing::TempDir() + std::to_string(getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

std::string solveFile(const CommandLine& values) {
    const std::string file = uniqueTempFile("settings_road.eq");
    std::ofstream(file) << problemFile;
    Options working;
    Options reference;
    std::optional<Solvers::Clause> clause;
    EXPECT_TRUE(readProblem(file, working, reference, clause));
    std::remove(file.c_str());
    if (!clause)
        return "";
    auto solver = Solvers::makeSolver(*clause, values.settings);
    solver->enableDiagnosticOutput();
    Lines lines;
    EXPECT_EQ(solver->Solve(working, lines), Solvers::Result::HasSolution);
    return lines.text;
}

// The script's diagnostics (standard error), after the given set-options.
std::string solveScript(const CommandLine& values, const std::string& options) {
    std::istringstream in(options + script);
    StreamCapture out(std::cout);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runScript(values, in), Host::ExitStatus::SolutionFound);
    const std::string diagnostics = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.text(), "sat\n");
    return diagnostics;
}

TEST(Settings, EachSettingReachesTheMethodOnEachRoad) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string shown = std::string("Auto: settings ");
        const std::string expected = std::string(row.name) + "=" + row.value;
        const std::string option = std::string("--") + row.name;
        auto holds = [&](const std::string& diagnostics) {
            const std::size_t line = diagnostics.find(shown);
            return line != std::string::npos &&
                   diagnostics.substr(line, diagnostics.find('\n', line) - line).find(expected) !=
                       std::string::npos;
        };
        {
            CommandLine values;
            ASSERT_TRUE(readArguments({"-d", option.c_str(), row.value, "p.eq"}, values));
            EXPECT_TRUE(holds(solveFile(values))) << "command line, problem file";
            EXPECT_TRUE(holds(solveScript(values, ""))) << "command line, script";
        }
        {
            const Environment environment(Solvers::environmentName(*Solvers::findSetting(row.name)),
                                          row.value);
            CommandLine values;
            ASSERT_TRUE(readArguments({"-d", "p.eq"}, values));
            EXPECT_TRUE(holds(solveFile(values))) << "environment, problem file";
        }
        {
            CommandLine values;
            ASSERT_TRUE(readArguments({"-d", "p.smt2"}, values));
            const std::string set =
                std::string("(set-option :kelvane.") + row.name + " \"" + row.value + "\")\n";
            EXPECT_TRUE(holds(solveScript(values, set))) << "set-option, script";
            EXPECT_FALSE(holds(solveScript(values, ""))) << "a later script keeps the default";
        }
    }
}

// The strategy's own turns read the settings: the library of its SAT iterations, the size and
// growth of its Nielsen turns.
TEST(Settings, TheStrategysTurnsFollowTheSettings) {
    CommandLine values;
    ASSERT_TRUE(readArguments({"-d", "--sat-library", "cadical", "--nielsen-first-turn", "1",
                               "--nielsen-growth", "5", "--nielsen-share", "99", "p.eq"},
                              values));
    const std::string diagnostics = solveFile(values);
    EXPECT_NE(diagnostics.find("Auto: Nielsen turn of 1 systems (peak "), std::string::npos)
        << diagnostics;
    EXPECT_NE(diagnostics.find("Auto: SAT iteration 1 with CaDiCaL (peak "), std::string::npos)
        << diagnostics;
    EXPECT_EQ(diagnostics.find("with MiniSat"), std::string::npos) << diagnostics;
}

// The SAT library asked for runs every SAT iteration, diagnostics or not, on every road: the
// problem file's SAT method, a script's check-sat solved by a SAT method (the library from the
// command line or set-option), and the automatic strategy's SAT turns on either input. The
// iterations name the library they ran from the SAT solver they built.
TEST(Settings, TheSatLibraryReachesTheSatMethodOnEachRoad) {
    struct Case {
        const char* road;
        std::vector<const char*> args; // the input's name last
        const char* input;
        const char* named;  // a diagnostic line
        const char* absent; // nor this
    };
    const char* const satFile = "Variables {X}\nTerminals {ab}\nEquation: XaX = aXa\n"
                                "SatGlucose(3)\n";
    const char* const satScript = "(declare-const x String)\n"
                                  "(assert (= (str.++ x \"a\" x) (str.++ \"a\" x \"a\")))\n"
                                  "(check-sat)\n";
    // The strategy's first Nielsen turn, too short to decide, leaves the next turn to SAT.
    const char* const first = "--nielsen-first-turn";
    const std::string setCadical =
        std::string("(set-option :kelvane.sat-library \"cadical\")\n") + satScript;
    const Case cases[] = {
        {"problem file",
         {"-d", "--sat-library", "cadical", "p.eq"},
         satFile,
         "SAT iteration at bound 1 ran CaDiCaL\n",
         "MiniSat"},
        {"problem file, default", {"-d", "p.eq"}, satFile, "SatSolver Ready\n", " ran "},
        {"script, command line",
         {"-d", "--sat-library", "cadical", "--solver", "SatGlucose(3)", "p.smt2"},
         satScript,
         "SAT iteration at bound 1 ran CaDiCaL\n",
         "MiniSat"},
        {"script, set-option",
         {"-d", "--solver", "SatGlucose(3)", "p.smt2"},
         setCadical.c_str(),
         "SAT iteration at bound 1 ran CaDiCaL\n",
         "MiniSat"},
        {"script, default",
         {"-d", "--solver", "SatGlucose(3)", "p.smt2"},
         satScript,
         "SatSolver Ready\n",
         " ran "},
        {"Auto, problem file",
         {"-d", "--sat-library", "cadical", first, "1", "p.eq"},
         problemFile,
         "Auto: SAT iteration 1 with CaDiCaL ",
         "with MiniSat"},
        {"Auto, script",
         {"-d", "--sat-library", "cadical", first, "1", "p.smt2"},
         script,
         "Auto: SAT iteration 1 with CaDiCaL ",
         "with MiniSat"},
        {"Auto, default",
         {"-d", first, "1", "p.eq"},
         problemFile,
         "Auto: SAT iteration 1 with MiniSat ",
         "with CaDiCaL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        CommandLine values;
        ASSERT_TRUE(readArguments(c.args, values));
        std::string diagnostics;
        if (std::string(c.args.back()) == "p.eq") {
            const std::string file = uniqueTempFile("sat_library_road.eq");
            std::ofstream(file) << c.input;
            Options working;
            Options reference;
            std::optional<Solvers::Clause> clause;
            ASSERT_TRUE(readProblem(file, working, reference, clause));
            std::remove(file.c_str());
            ASSERT_TRUE(clause);
            auto solver = Solvers::makeSolver(*clause, values.settings);
            solver->enableDiagnosticOutput();
            Lines lines;
            EXPECT_EQ(solver->Solve(working, lines), Solvers::Result::HasSolution);
            diagnostics = lines.text;
        } else {
            std::istringstream in(c.input);
            StreamCapture out(std::cout);
            testing::internal::CaptureStderr();
            EXPECT_EQ(runScript(values, in), Host::ExitStatus::SolutionFound);
            diagnostics = testing::internal::GetCapturedStderr();
            EXPECT_EQ(out.text(), "sat\n");
        }
        EXPECT_NE(diagnostics.find(c.named), std::string::npos) << diagnostics;
        EXPECT_EQ(diagnostics.find(c.absent), std::string::npos) << diagnostics;
    }
}

// A bad value is an error on every road, named where it came from.
TEST(Settings, ABadValueIsAnErrorOnEveryRoad) {
    {
        CommandLine values;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readArguments({"--nielsen-growth", "0", "p.eq"}, values));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "the argument ('0') for option '--nielsen-growth' is invalid");
    }
    {
        const Environment environment("KELVANE_NIELSEN_SHARE", "100");
        CommandLine values;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readArguments({"p.eq"}, values));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "KELVANE_NIELSEN_SHARE must be a whole number from 1 to 99\n");
    }
    {
        // The command line wins over the environment, and a bad value there is not read.
        const Environment environment("KELVANE_NIELSEN_SHARE", "100");
        CommandLine values;
        EXPECT_TRUE(readArguments({"--nielsen-share", "20", "p.eq"}, values));
        EXPECT_EQ(values.settings.nielsenShare, 20u);
    }
    {
        CommandLine values;
        ASSERT_TRUE(readArguments({"p.smt2"}, values));
        std::istringstream in("(set-option :kelvane.sat-library \"glucose\")\n"
                              "(set-option :kelvane.no-such-setting 1)\n"
                              "(set-option :kelvane.nielsen-growth 3)\n");
        StreamCapture out(std::cout);
        runScript(values, in);
        EXPECT_EQ(out.text(),
                  "(error \"1:34: kelvane.sat-library must be one of minisat cadical\")\n"
                  "unsupported\n(error \"4:1: the script has no check-sat\")\n");
    }
}

} // namespace
