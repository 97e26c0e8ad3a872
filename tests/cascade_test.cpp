#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cascade.hpp"
#include "checked.hpp"
#include "failure_throw.hpp"
#include "report.hpp"

namespace tally {
namespace {

using testing::failure_of;

CardTable table_of(const std::vector<std::uint64_t>& match_counts) {
    CardTable cards;
    for (const std::uint64_t match_count : match_counts) cards.push_back(Card{match_count, 1});
    return cards;
}

std::vector<std::uint64_t> copies_of(const CardTable& cards) {
    std::vector<std::uint64_t> copies;
    for (const Card& card : cards) copies.push_back(card.copies);
    return copies;
}

struct CascadeCase {
    const char* name;
    std::vector<std::uint64_t> match_counts;
    std::vector<std::uint64_t> copies;
};

TEST(DistributeCopies, HandsOutWinsInOrder) {
    const CascadeCase cases[] = {
        {"no cards", {}, {}},
        {"one card with matches is the last card", {5}, {1}},
        {"worked example", {2, 1, 0}, {1, 2, 4}},
        {"a last card with matches adds nothing", {1, 3}, {1, 2}},
        {"cards without matches still receive copies", {3, 0, 0, 1, 0}, {1, 2, 2, 2, 3}},
        {"a chain of single wins grows by one", {1, 1, 1, 1, 1}, {1, 2, 3, 4, 5}},
        {"wins that reach the end double", {4, 3, 2, 1, 0}, {1, 2, 4, 8, 16}},
    };
    for (const CascadeCase& c : cases) {
        CardTable cards = table_of(c.match_counts);
        distribute_copies(cards);
        EXPECT_EQ(copies_of(cards), c.copies) << c.name;
    }
}

TEST(DistributeCopies, FailsWhenWinsReachPastTheLastCard) {
    EXPECT_EQ(failure_of([] {
                  CardTable cards = table_of({0, 2, 7});
                  distribute_copies(cards);
              }),
              "line 2: index out of bounds: the len is 3 but the index is 3");
    EXPECT_EQ(failure_of([] {
                  CardTable cards = table_of({64, 0});
                  distribute_copies(cards);
              }),
              "line 1: index out of bounds: the len is 2 but the index is 2");
}

TEST(DistributeCopies, ChecksEveryAddition) {
    // Card k of 65 wins every later card, so card k holds 2^(k-1) copies and
    // card 65 would hold 2^64.
    std::vector<std::uint64_t> match_counts;
    for (std::uint64_t card = 1; card <= 65; ++card) match_counts.push_back(65 - card);
    EXPECT_EQ(failure_of([&] {
                  CardTable cards = table_of(match_counts);
                  distribute_copies(cards);
              }),
              "line 64: attempt to add with overflow");
    // Without its first card the table ends at 2^63 copies and a total of 2^64 - 1.
    match_counts.erase(match_counts.begin());
    CardTable cards = table_of(match_counts);
    distribute_copies(cards);
    EXPECT_EQ(cards.back().copies, std::uint64_t{1} << 63);
    // The same table sums to 2^64 - 1 exactly; one more card overflows the total.
    EXPECT_EQ(total_card_copies(cards), UINT64_MAX);
    cards.push_back(Card{0, 1});
    EXPECT_EQ(failure_of([&] { total_card_copies(cards); }), "attempt to add with overflow");
}

TEST(CheckedAdd, StopsAtTheLimitOfEachType) {
    EXPECT_EQ(checked_add<std::int32_t>(2147483646, 1), 2147483647);
    EXPECT_EQ(failure_of([] { checked_add<std::int32_t>(2147483647, 1); }), "attempt to add with overflow");
    EXPECT_EQ(checked_add<std::uint64_t>(UINT64_MAX - 1, 1), UINT64_MAX);
    EXPECT_EQ(failure_of([] { checked_add<std::uint64_t>(UINT64_MAX, 1); }), "attempt to add with overflow");
}

TEST(Report, HasTheExactLayout) {
    EXPECT_EQ(ingest_banner(0), "\n Ingested 0 Lines\n===================================\n");
    EXPECT_EQ(ingest_banner(2147483647), "\n Ingested 2147483647 Lines\n===================================\n");
    EXPECT_EQ(final_report(3, 3, 7),
              "\n Processed 3 Cards\n===================================\nTotal Points: \n3\nTotal Cards: \n7\n");
    EXPECT_EQ(final_report(1, UINT64_MAX, UINT64_MAX),
              "\n Processed 1 Cards\n===================================\nTotal Points: \n"
              "18446744073709551615\nTotal Cards: \n18446744073709551615\n");
}

}  // namespace
}  // namespace tally
