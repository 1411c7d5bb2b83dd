#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "solvers/solver.h"
#include "stream_capture.h"

using namespace Words;
using namespace Words::Solvers;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Longer than the relay's pacing interval of 5 ms.
void waitPastPacing() {
    std::this_thread::sleep_for(6ms);
}

// Counts flushes of the stream it serves.
class FlushCounter : public std::stringbuf {
  public:
    int flushes = 0;

  protected:
    int sync() override {
        ++flushes;
        return std::stringbuf::sync();
    }
};

TEST(StreamRelay, PushedMessagesAreFlushedLines) {
    FlushCounter buffer;
    std::ostream out(&buffer);
    StreamRelay relay(out);
    relay.pushMessage("first");
    EXPECT_EQ(buffer.str(), "first\n");
    EXPECT_GE(buffer.flushes, 1);
    relay.pushMessage("");
    EXPECT_EQ(buffer.str(), "first\n\n");
}

TEST(StreamRelay, SpinnerStartsAtTheHyphenAndCycles) {
    std::ostringstream out;
    StreamRelay relay(out);
    for (const char* message : {"one", "two", "three", "four", "five"}) {
        waitPastPacing();
        relay.progressMessage(message);
    }
    EXPECT_EQ(out.str(), "- one\r\\ two\r| three\r/ four\r- five\r");
}

TEST(StreamRelay, StatusLinesDoNotMoveTheSpinner) {
    std::ostringstream out;
    StreamRelay relay(out);
    waitPastPacing();
    relay.progressMessage("a");
    relay.pushMessage("status");
    waitPastPacing();
    relay.progressMessage("b");
    EXPECT_EQ(out.str(), "- a\rstatus\n\\ b\r");
}

// A message within 5 ms of the last progress line (or of the relay's creation) is dropped. The
// interval between the two calls is bounded from outside; on a machine too slow to keep it short
// the test cannot tell and is skipped.
TEST(StreamRelay, ProgressWithinFiveMillisecondsIsDropped) {
    std::ostringstream out;
    auto created = Clock::now();
    StreamRelay relay(out);
    relay.progressMessage("too early");
    bool earlyInTime = Clock::now() - created < 4ms;

    waitPastPacing();
    auto shown = Clock::now();
    relay.progressMessage("shown");
    relay.progressMessage("dropped");
    bool droppedInTime = Clock::now() - shown < 4ms;

    waitPastPacing();
    relay.progressMessage("next");
    if (!earlyInTime || !droppedInTime)
        GTEST_SKIP() << "the calls were not close enough together to check the pacing";
    EXPECT_EQ(out.str(), "- shown\r\\ next\r");
}

struct TimerCase {
    std::chrono::microseconds sleep;
};

class TimerTruncation : public testing::TestWithParam<TimerCase> {};

// The recorded value is the elapsed time truncated to whole milliseconds, so it lies between the
// truncated time measured just inside the timer's scope and just outside it.
TEST_P(TimerTruncation, RecordsWholeMillisecondsRoundedDown) {
    Timing::Keeper keeper;
    Clock::time_point outerStart = Clock::now();
    Clock::time_point innerStart;
    Clock::time_point innerEnd;
    {
        Timing::Timer timer(keeper, "phase");
        innerStart = Clock::now();
        if (GetParam().sleep.count() > 0)
            std::this_thread::sleep_for(GetParam().sleep);
        innerEnd = Clock::now();
    }
    Clock::time_point outerEnd = Clock::now();

    auto wholeMs = [](Clock::duration d) {
        return static_cast<double>(
            std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    ASSERT_EQ(keeper.size(), 1u);
    const auto& entry = *keeper.begin();
    EXPECT_EQ(entry.name, "phase");
    EXPECT_EQ(entry.milliseconds, std::floor(entry.milliseconds));
    EXPECT_GE(entry.milliseconds, wholeMs(innerEnd - innerStart));
    EXPECT_LE(entry.milliseconds, wholeMs(outerEnd - outerStart));
}

INSTANTIATE_TEST_SUITE_P(Durations, TimerTruncation,
                         testing::Values(TimerCase{0us}, TimerCase{300us}, TimerCase{1500us},
                                         TimerCase{1900us}, TimerCase{2300us}),
                         [](const auto& info) {
                             return "Sleep" + std::to_string(info.param.sleep.count()) + "us";
                         });

TEST(Timing, KeeperListsTimersInTheOrderTheyEnd) {
    Timing::Keeper keeper;
    {
        Timing::Timer outer(keeper, "outer");
        { Timing::Timer inner(keeper, "inner"); }
        { Timing::Timer second(keeper, "second"); }
    }
    std::vector<std::string> names;
    for (const auto& entry : keeper)
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"inner", "second", "outer"}));
}

TEST(ResultGatherer, DummyAcceptsEverythingAndPrintsNothing) {
    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);
    DummyResultGatherer dummy;
    ResultGatherer& gatherer = dummy;
    Context ctx;
    Substitution substitution{{ctx.addVariable('X'), Word({ctx.addTerminal('a')})}};
    Timing::Keeper keeper;
    gatherer.setSubstitution(substitution);
    gatherer.timingInfo(keeper);
    gatherer.diagnosticString("c diagnostics");
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(substitution.size(), 1u);
}

TEST(OutOfMemoryException, IsAWordExceptionWithItsText) {
    try {
        throw OutOfMemoryException();
    } catch (const WordException& e) {
        EXPECT_STREQ(e.what(), "Out of memory");
    }
}

} // namespace
