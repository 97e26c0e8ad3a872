// Looking the own numbers up among the winning numbers, held to the model's
// count: small and large numbers, the change from hashing the large winning
// numbers to sorting both lists and merging them, and lines so wide that the
// sort distributes their numbers twice over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "number_set.hpp"
#include "support/decks.hpp"
#include "support/line_checks.hpp"
#include "support/model.hpp"

namespace tally {
namespace {

using testing::card_line;
using testing::matches;

// Around the number of large winning numbers where the lookup changes from
// a hash table to sorting and merging, and well past it, the count must not
// change:
// duplicates on both sides, small and large numbers mixed, own numbers next
// to the lowest and highest winning numbers, and with 0 and the largest
// number among them, which make the sort look at every bit, or without.
TEST(CountMatches, LookupGivesTheSameCountAtEverySize) {
    testing::RandomNumbers next{12345};
    for (const std::size_t winning_size : {0, 1, 2, 31, 32, 33, 34, 63, 64, 65, 200, 5000}) {
        for (const std::uint64_t range :
             {std::uint64_t{8}, std::uint64_t{300}, std::uint64_t{3000}, std::uint64_t{1} << 40}) {
            for (const bool extremes : {false, true}) {
                std::vector<std::uint64_t> winning;
                std::vector<std::uint64_t> own;
                for (std::size_t i = 0; i < winning_size; ++i) winning.push_back(next() % range);
                for (std::size_t i = 0; i < 2 * winning_size + 5; ++i) own.push_back(next() % range);
                own.push_back(0);
                own.push_back(UINT64_MAX);
                if (extremes && winning_size > 3) {
                    winning[1] = 0;
                    winning[2] = UINT64_MAX;
                    winning.push_back(winning.front());
                }
                if (!winning.empty()) {
                    const auto [lowest, highest] = std::minmax_element(winning.begin(), winning.end());
                    own.insert(own.end(), {*lowest - 1, *lowest, *highest, *highest + 1});
                }
                EXPECT_EQ(matches(card_line(winning, own)), model::match_count(winning, own))
                    << winning_size << " winning numbers below " << range
                    << (extremes ? ", with 0 and the largest" : "");
            }
        }
    }
}

// Clusters of 1 to 12 numbers, far apart and each in descending order: the
// sort puts each cluster in one group of its first digit, which it must sort
// further, by radix or by comparison. Every number and its neighbours are
// looked up.
TEST(CountMatches, FindsNumbersInClustersOfEverySize) {
    std::vector<std::uint64_t> winning;
    std::vector<std::uint64_t> own;
    for (std::uint64_t cluster = 0; cluster < 96; ++cluster) {
        const std::uint64_t base = 5000 + (cluster << 30);
        for (std::uint64_t i = cluster % 12 + 1; i-- > 0;) {
            winning.push_back(base + 7 * i);
            own.insert(own.end(), {base + 7 * i - 1, base + 7 * i, base + 7 * i + 1});
        }
    }
    EXPECT_EQ(matches(card_line(winning, own)), winning.size());
    EXPECT_EQ(matches(card_line(winning, own)), model::match_count(winning, own));
}

// So many large winning numbers that the sort distributes them twice over:
// every match counted, repeated own numbers each time, below, between and
// above the winning numbers, small numbers among them.
TEST(CountMatches, CountsEveryMatchOnAVeryWideLine) {
    constexpr std::uint64_t large_count = (std::uint64_t{1} << 17) + 1000;
    testing::RandomNumbers next{2024};
    std::vector<std::uint64_t> winning;
    for (std::uint64_t i = 0; i < large_count; ++i) winning.push_back(5000 + 7 * i);
    for (std::size_t i = winning.size() - 1; i > 0; --i) std::swap(winning[i], winning[next() % (i + 1)]);
    for (std::uint64_t i = 0; i < 300; ++i) winning.push_back(i * 3);
    std::vector<std::uint64_t> own;
    for (std::size_t i = 0; i < 50000; ++i) {
        const std::uint64_t pick = winning[next() % winning.size()];
        own.push_back(pick);
        own.push_back(pick + 1);
        if (i % 5 == 0) own.push_back(pick);
    }
    own.insert(own.end(), {4999, 5000, 5000 + 7 * (large_count - 1), UINT64_MAX, 2, 3});
    const std::set<std::uint64_t> winning_set(winning.begin(), winning.end());
    const auto expected = static_cast<std::uint64_t>(
        std::count_if(own.begin(), own.end(), [&](std::uint64_t number) { return winning_set.contains(number); }));
    EXPECT_GT(expected, 50000U);
    EXPECT_EQ(matches(card_line(winning, own)), expected);
}

// Distinct winning numbers, each looked up once as an own number: every one
// must be found, wherever it stands when the lookup changes from hashing to
// sorting (the first, the last hashed, the first sorted), whether they come
// in ascending or in descending order, so that neither list is sorted as it
// came. Small numbers among them must not shift the large ones either.
TEST(CountMatches, FindsEveryWinningNumberAroundTheChangeOfLookup) {
    for (const std::size_t large_count : {31, 32, 33, 34, 64, 255, 256, 300, 5000}) {
        for (const bool with_small : {false, true}) {
            for (const bool descending : {false, true}) {
                std::vector<std::uint64_t> winning;
                for (std::size_t i = 0; i < large_count; ++i) {
                    winning.push_back(1000 + 7 * (descending ? large_count - i : i));
                    if (with_small) winning.push_back(i % 200);
                }
                SCOPED_TRACE(std::to_string(large_count) + " large numbers" + (descending ? ", descending" : ""));
                EXPECT_EQ(matches(card_line(winning, winning)), winning.size());
                // Each own number once, in reverse, so that the order of the own
                // numbers plays no part.
                const std::vector<std::uint64_t> reversed(winning.rbegin(), winning.rend());
                EXPECT_EQ(matches(card_line(winning, reversed)), winning.size());
                // Own numbers that are all small, or none: no large one to look up.
                EXPECT_EQ(matches(card_line(winning, {1, 2, 3})), with_small ? 3U : 0U);
                EXPECT_EQ(matches(card_line(winning, {})), 0U);
            }
        }
    }
}

// A line's large winning numbers are counted once however often they come:
// more than the set's capacity of them, but no more distinct ones, keep the
// lookup as it is, and one distinct number more changes it, with the count
// the same.
TEST(CountMatches, CountsRepeatedLargeWinningNumbersOnce) {
    std::vector<std::uint64_t> winning;
    for (std::uint64_t copy = 0; copy < 3; ++copy) {
        for (std::uint64_t i = 0; i < NumberSet::capacity; ++i) winning.push_back(1'000'000'007 * (i + 1));
    }
    std::vector<std::uint64_t> own = {winning[0], winning[0], winning[31], winning[31] + 1, 5, 1};
    EXPECT_EQ(matches(card_line(winning, own)), 3U);
    winning.push_back(77'777);
    own.push_back(77'777);
    EXPECT_EQ(matches(card_line(winning, own)), 4U);
    EXPECT_EQ(matches(card_line(winning, own)), model::match_count(winning, own));
}

}  // namespace
}  // namespace tally
