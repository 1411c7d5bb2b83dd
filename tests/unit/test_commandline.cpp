#include <gtest/gtest.h>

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
