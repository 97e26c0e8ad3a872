// The sort of a wide line's numbers, held to a comparison sort at every size
// and spread of values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sort_numbers.hpp"
#include "support/decks.hpp"

namespace tally {
namespace {

TEST(SortNumbers, SortsLikeAComparisonSortAtEverySizeAndSpread) {
    testing::RandomNumbers next{99};
    for (const std::size_t size : {0, 1, 2, 255, 256, 257, 5000, 100000, 300000}) {
        // Full 64-bit values, values that differ only in their low bytes or
        // only in their high bytes, all equal, three large clusters that
        // agree in the bits between their high and low ones, and values that
        // differ in their lowest byte alone.
        for (const int spread : {0, 1, 2, 3, 4, 5}) {
            std::vector<std::uint64_t> numbers(size);
            for (auto& number : numbers) {
                const std::uint64_t random = next();
                number = spread == 0   ? random
                         : spread == 1 ? 256 + random % 5000
                         : spread == 2 ? (random & 0xFF00000000000000ULL) | 0x1234
                         : spread == 3 ? UINT64_MAX
                         : spread == 4 ? (random % 3) << 50 | (random >> 48)
                                       : 0x123456789ABCDE00ULL | (random & 0xFF);
            }
            std::vector<std::uint64_t> expected = numbers;
            std::sort(expected.begin(), expected.end());
            sort_numbers(numbers);
            EXPECT_EQ(numbers, expected) << size << " numbers, spread " << spread;
        }
    }
}

}  // namespace
}  // namespace tally
