// Running a shell command from a test and collecting what it prints, for the tests that hand
// scripts to kelvane itself or to the peer solvers.
#ifndef KELVANE_TESTS_SHELL_COMMAND_H
#define KELVANE_TESTS_SHELL_COMMAND_H

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

struct CommandOutcome {
    int status;         // exit status, or -1 when the command did not exit normally
    std::string output; // standard output (and whatever the command line redirects into it)
};

inline CommandOutcome runCommand(const std::string& command) {
    CommandOutcome result{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

// A parameterised test with a fresh folder below /tmp for its files, removed after it.
template <class Param> class ScratchFolderTest : public ::testing::TestWithParam<Param> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelvane-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

#endif
