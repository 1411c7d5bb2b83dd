// Hands the scripts that kelvane2smt writes for small problems of known verdict to two real SMT
// solvers. Each must read the script without complaint and agree with the verdict in the problem's
// file name (name-sat.eq or name-unsat.eq). A missing peer is a failure, never a skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_command.h"

namespace fs = std::filesystem;

namespace {

const fs::path fixtureDir = fs::path(KELVANE_SOURCE_DIR) / "tests" / "fixtures" / "smt-peers";

using Outcome = CommandOutcome;

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Outcome run(const std::string& command) {
    return runCommand(command + " 2>&1");
}

std::vector<std::string> problems() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fixtureDir, ec))
        if (entry.path().extension() == ".eq")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A bound so that a peer that hangs fails the test instead of stalling the suite.
const std::string limit = "timeout 60 ";

} // namespace

TEST(SmtPeers, PeersAndProblemsArePresent) {
    for (const char* peer : {"z3", "cvc5"})
        EXPECT_EQ(run(std::string("command -v ") + peer).status, 0)
            << peer << " is not installed; scripts/install-deps.sh test installs it";
    const auto names = problems();
    auto count = [&](const char* tail) {
        return std::count_if(names.begin(), names.end(),
                             [&](const std::string& n) { return endsWith(n, tail); });
    };
    EXPECT_GT(count("-sat.eq"), 0) << "no satisfiable problem in " << fixtureDir;
    EXPECT_GT(count("-unsat.eq"), 0) << "no unsatisfiable problem in " << fixtureDir;
}

using SmtPeersOnProblem = ScratchFolderTest<std::string>;

TEST_P(SmtPeersOnProblem, PeersReadTheScriptAndAgreeWithTheKnownVerdict) {
    const std::string name = GetParam();
    std::string verdict;
    if (endsWith(name, "-unsat.eq"))
        verdict = "unsat";
    else if (endsWith(name, "-sat.eq"))
        verdict = "sat";
    ASSERT_FALSE(verdict.empty()) << name << " is named neither *-sat.eq nor *-unsat.eq";

    const std::string problem = (fixtureDir / name).string();
    const std::string script = (dir / "problem.smt2").string();
    const Outcome convert =
        run(quoted(KELVANE2SMT_BINARY) + " " + quoted(problem) + " " + quoted(script));
    ASSERT_EQ(convert.status, 0) << convert.output;
    ASSERT_EQ(convert.output, "");

    const std::string peers[] = {"z3 " + quoted(script), "cvc5 --lang smt2 " + quoted(script)};
    for (const std::string& peer : peers) {
        const Outcome answer = run(limit + peer);
        EXPECT_EQ(answer.output, verdict + "\n") << peer << " on the script for " << name;
        EXPECT_EQ(answer.status, 0) << peer << " on the script for " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SmtPeersOnProblem, ::testing::ValuesIn(problems()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string id = fs::path(info.param).stem().string();
                             std::replace(id.begin(), id.end(), '-', '_');
                             return id;
                         });
