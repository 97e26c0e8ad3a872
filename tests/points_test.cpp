// The points of a card: doubling with every match, up to 64 matches.
#include <gtest/gtest.h>

#include <cstdint>

#include "score.hpp"
#include "failure_throw.hpp"

namespace tally {
namespace {

using testing::failure_of;

TEST(GetPoints, DoublesPerMatchUpToSixtyFour) {
    EXPECT_EQ(get_points(0), 0U);
    EXPECT_EQ(get_points(1), 1U);
    EXPECT_EQ(get_points(2), 2U);
    EXPECT_EQ(get_points(3), 4U);
    EXPECT_EQ(get_points(10), 512U);
    EXPECT_EQ(get_points(64), 9223372036854775808U);
    for (const std::uint64_t too_many : {std::uint64_t{65}, std::uint64_t{66}, std::uint64_t{1} << 32, UINT64_MAX}) {
        EXPECT_EQ(failure_of([&] { get_points(too_many); }), "attempt to multiply with overflow") << too_many;
    }
}

}  // namespace
}  // namespace tally
