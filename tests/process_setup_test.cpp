// The time until the warning before a hard processor-time limit, for every
// limit a user can set: the smallest, those whose nanoseconds or
// microseconds overflow 64 bits, and the largest finite one.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/time.h>

#include <cstdint>
#include <limits>

#include "process_setup.hpp"

namespace tally {
namespace {

TEST(CpuLimitWarning, ComesATenthOfASecondBeforeEveryFiniteLimit) {
    // The seconds the timer takes: all of them where time_t is 64 bits wide,
    // up to 2^31 - 1 where it is 32.
    constexpr auto most_seconds = static_cast<std::uint64_t>(std::numeric_limits<time_t>::max());
    const auto timer_seconds = [](std::uint64_t seconds) {
        return static_cast<time_t>(seconds < most_seconds ? seconds : most_seconds);
    };
    struct Case {
        std::uint64_t limit_seconds;
        timeval used;
        timeval expected;
    };
    const Case cases[] = {
        {1, {0, 0}, {0, 900'000}},
        {1, {0, 250}, {0, 899'750}},
        {2, {1, 500'000}, {0, 400'000}},
        {5, {2, 900'000}, {2, 0}},
        {60, {0, 1'000}, {59, 899'000}},
        // 10^10 s is 10^19 ns, past the largest signed 64-bit number.
        {9'000'000'000, {0, 0}, {timer_seconds(9'000'000'000) - 1, 900'000}},
        {10'000'000'000, {0, 0}, {timer_seconds(10'000'000'000) - 1, 900'000}},
        // 2^64 - 2 s, the largest finite limit, is past any count of microseconds.
        {RLIM_INFINITY - 1, {3, 0}, {timer_seconds(RLIM_INFINITY - 1) - 4, 900'000}},
        // A limit already within the warning, or past it: as soon as there is.
        {1, {0, 900'000}, {0, 1}},
        {1, {5, 0}, {0, 1}},
        {0, {0, 0}, {0, 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message()
                     << test.limit_seconds << " s, " << test.used.tv_sec << " s " << test.used.tv_usec << " us used");
        const timeval time = time_until_cpu_limit_warning(test.limit_seconds, test.used);
        EXPECT_EQ(time.tv_sec, test.expected.tv_sec);
        EXPECT_EQ(time.tv_usec, test.expected.tv_usec);
    }
}

}  // namespace
}  // namespace tally
