#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "driver/commandline.h"

using namespace Words;
using namespace Words::Driver;

namespace {

bool read(std::vector<const char*> args, CommandLine& values) {
    args.insert(args.begin(), "kelvane");
    auto options = describeOptions(values);
    return readCommandLine(static_cast<int>(args.size()), args.data(), options, values);
}

TEST(CommandLine, StoresEachOptionInItsOwnValue) {
    CommandLine v;
    ASSERT_TRUE(read({"-n", "-d", "--simplify", "-C", "7", "-V", "+9", "p.eq"}, v));
    EXPECT_FALSE(v.help);
    EXPECT_TRUE(v.nobanner);
    EXPECT_TRUE(v.diagnostics);
    EXPECT_TRUE(v.simplify);
    EXPECT_EQ(v.cpulim, 7u);
    EXPECT_EQ(v.vmlim, 9u);
    EXPECT_EQ(v.configuration, "p.eq");

    CommandLine d;
    ASSERT_TRUE(read({"--configuration", "q.eq", "--vmlim=18446744073709551615"}, d));
    EXPECT_FALSE(d.nobanner || d.diagnostics || d.simplify || d.help);
    EXPECT_EQ(d.cpulim, 0u);
    EXPECT_EQ(d.vmlim, 18446744073709551615u);
    EXPECT_EQ(d.configuration, "q.eq");
}

// Malformed limits are command-line errors; a negative one must not wrap into a huge limit.
TEST(CommandLine, RejectsMalformedLimits) {
    for (const char* text : {"-5", "-0", "abc", "5x", "18446744073709551616"}) {
        CommandLine v;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read({"--cpulim", text, "p.eq"}, v)) << text;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err,
                  "the argument ('" + std::string(text) + "') for option '--cpulim' is invalid")
            << text;
        EXPECT_EQ(v.cpulim, 0u) << text;
    }
}

} // namespace

namespace {

TEST(CommandLine, ChoosesTheSatLibraryByName) {
    struct Case {
        std::vector<const char*> args;
        Sat::Library asked;
    };
    const Case cases[] = {
        {{"p.eq"}, Sat::defaultLibrary},
        {{"--sat-library", "cadical", "p.eq"}, Sat::Library::CaDiCaL},
        {{"--sat-library=minisat", "p.eq"}, Sat::Library::MiniSat},
        // The diagnostics run the library asked for, too.
        {{"-d", "--sat-library", "cadical", "p.eq"}, Sat::Library::CaDiCaL},
    };
    for (const Case& c : cases) {
        CommandLine v;
        ASSERT_TRUE(read(c.args, v)) << c.args[0];
        EXPECT_EQ(v.settings.satLibrary, c.asked) << c.args[0];
    }
    for (const char* text : {"glucose", "MiniSat"}) {
        CommandLine v;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read({"--sat-library", text, "p.eq"}, v)) << text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "the argument ('" + std::string(text) +
                      "') for option '--sat-library' is invalid")
            << text;
    }
}

} // namespace

// The turns of the SAT methods' length-first search come from the environment, for tests; a
// malformed value is an error, not a silent default.
TEST(CommandLine, ReadsTheSearchTurnsFromTheEnvironment) {
    struct Case {
        const char* text; // nullptr: unset
        bool accepted;
        std::optional<Sat::SearchTurns> turns; // none: the default turns
    };
    const Case cases[] = {
        {nullptr, true, std::nullopt},
        {"", true, std::nullopt},
        {"0,0,1000000000", true, Sat::SearchTurns{0, 0, 1000000000}},
        {"-1,5,7", true, Sat::SearchTurns{-1, 5, 7}},
        {"1,2", false, std::nullopt},
        {"1,2,3,4", false, std::nullopt},
        {"1,,3", false, std::nullopt},
        {"a,b,c", false, std::nullopt},
        {"1,2,3x", false, std::nullopt},
        {"1,2,99999999999999999999", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "unset");
        if (c.text)
            setenv("KELVANE_SAT_TURNS", c.text, 1);
        else
            unsetenv("KELVANE_SAT_TURNS");
        CommandLine v;
        testing::internal::CaptureStderr();
        EXPECT_EQ(readEnvironment(v), c.accepted);
        EXPECT_EQ(testing::internal::GetCapturedStderr().empty(), c.accepted);
        const Sat::SearchTurns expected = c.turns.value_or(Sat::SearchTurns());
        EXPECT_EQ(v.settings.satTurns.alone, expected.alone);
        EXPECT_EQ(v.settings.satTurns.wholeTurn, expected.wholeTurn);
        EXPECT_EQ(v.settings.satTurns.lengthTurn, expected.lengthTurn);
    }
    unsetenv("KELVANE_SAT_TURNS");
}
