// The hashed set of a line's large winning numbers: numbers that share a home
// slot, repeats, and the capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "number_set.hpp"

namespace tally {
namespace {

// Numbers that all start their search in one slot, the last, so that each
// is found only after the ones before it, across the wrap to the first slot:
// every one is found, a neighbour with the same start is not, a number held
// again adds nothing, and a new one past the capacity is refused, while one
// held is still taken.
TEST(NumberSet, FindsNumbersThatShareAHomeSlot) {
    std::vector<std::uint64_t> same_home;
    for (std::uint64_t number = 1024; same_home.size() < NumberSet::capacity + 2; ++number) {
        if (NumberSet::home_slot(number) == NumberSet::slot_count - 1) same_home.push_back(number);
    }
    NumberSet set;
    for (std::size_t i = 0; i < NumberSet::capacity; ++i) {
        EXPECT_TRUE(set.insert(same_home[i]));
        EXPECT_TRUE(set.insert(same_home[i]));
        EXPECT_EQ(set.size(), i + 1);
    }
    for (std::size_t i = 0; i < NumberSet::capacity; ++i) EXPECT_TRUE(set.contains(same_home[i])) << i;
    EXPECT_FALSE(set.contains(same_home[NumberSet::capacity]));
    EXPECT_FALSE(set.contains(same_home.front() + 1));
    EXPECT_FALSE(set.insert(same_home[NumberSet::capacity + 1]));
    EXPECT_FALSE(set.contains(same_home[NumberSet::capacity + 1]));
    EXPECT_TRUE(set.insert(same_home[5]));
    EXPECT_EQ(set.size(), NumberSet::capacity);
    std::vector<std::uint64_t> held = set.numbers();
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, std::vector<std::uint64_t>(same_home.begin(), same_home.begin() + NumberSet::capacity));
}

}  // namespace
}  // namespace tally
