// Every script of the shared benchmark sets reads into queries without an error (the one with an
// asserted exists too). Skipped when the sets are not there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "smtlib_fakes.h"

namespace {

namespace fs = std::filesystem;

struct Tally {
    int files = 0;
};

void readSet(const fs::path& folder, Tally& tally) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".smt2")
            continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        std::string script = text.str();
        SmtlibFakes::ScriptRun run = SmtlibFakes::runScript(
            script, [](const SmtlibFakes::Query&) { return SmtlibFakes::Answer(); });
        ++tally.files;
        std::string name = entry.path().filename().string();
        // The only error allowed is that of a get-model after the stand-in solver's unknown.
        std::istringstream lines(run.out);
        std::string line, kept;
        while (std::getline(lines, line)) {
            if (line.find("(error \"") != 0 ||
                line.find(": there is no model:") == std::string::npos)
                kept += line + "\n";
        }
        EXPECT_EQ(kept, "unknown\n") << name << "\n" << run.out;
        ASSERT_EQ(run.queries.size(), 1u) << name;
        EXPECT_FALSE(run.queries[0].equations.empty()) << name;
        EXPECT_FALSE(run.queries[0].containsFalse) << name;
    }
}

TEST(SmtlibBenchmarks, EveryShippedScriptReadsIntoAQuery) {
    fs::path sets(KELVANE_BENCHMARKS_DIR);
    if (!fs::is_directory(sets / "kepler22") || !fs::is_directory(sets / "trau-light"))
        GTEST_SKIP() << "no benchmark sets in " << sets;
    Tally tally;
    readSet(sets / "kepler22", tally);
    readSet(sets / "trau-light", tally);
    EXPECT_EQ(tally.files, 687);
}

} // namespace
