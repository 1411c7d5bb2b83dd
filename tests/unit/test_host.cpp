#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <iostream>
#include <sstream>
#include <sys/resource.h>

#include "host/linux.h"

using namespace Words;

namespace {

// Megabyte counts whose byte count does not fit 64 bits must be refused, not wrapped into a
// small limit; the refusal happens before any limit is touched, so this runs in-process.
TEST(Host, VMLimitWhoseByteCountOverflowsIsRefused) {
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
    for (unsigned long megabytes : {1UL << 44, (1UL << 44) + 1, 1UL << 63, ULONG_MAX}) {
        std::ostringstream os;
        EXPECT_FALSE(Host::setVMLimit(megabytes, os)) << megabytes;
        EXPECT_EQ(os.str(), "Failed setting VM-limit\n") << megabytes;
    }
    struct rlimit after;
    ASSERT_EQ(getrlimit(RLIMIT_AS, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
    EXPECT_EQ(after.rlim_max, before.rlim_max);
}

TEST(HostDeathTest, CpuLimitHandlerWritesTimedOutAndExits40) {
    EXPECT_EXIT(Host::cpu_limit_reached(SIGXCPU), testing::ExitedWithCode(40), "^Timed out\n$");
}

// The whole path, in the death test's child process only: the limit dies with it.
TEST(HostDeathTest, CpuBoundChildEndsWithTimedOutAfterItsLimit) {
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_CPU, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY)
        GTEST_SKIP() << "the hard CPU limit is finite here";
    auto spin = [] {
        if (!Host::setCPULimit(1, std::cerr))
            std::_Exit(1);
        for (volatile unsigned long i = 0;; i = i + 1) {
        }
    };
    EXPECT_EXIT(spin(), testing::ExitedWithCode(40),
                "^Set CPU-limit to 1 second\\(s\\)\nTimed out\n$");
}

} // namespace
