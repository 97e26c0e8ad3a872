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
    for (const std::uint64_t match_count : match_counts) cards.append(score_card(match_count));
    return cards;
}

// The instances of every card after the cascade, in deck order.
std::vector<std::uint64_t> copies_of(const CardTable& cards) {
    std::vector<std::uint64_t> copies;
    distribute_copies(cards, [&](std::uint64_t card_copies) { copies.push_back(card_copies); });
    return copies;
}

// The cascade worked out the plain way, over the whole table at once.
std::vector<std::uint64_t> plain_copies(const std::vector<std::uint64_t>& match_counts) {
    std::vector<std::uint64_t> copies(match_counts.size(), 1);
    for (std::size_t card = 0; card + 1 < match_counts.size(); ++card) {
        for (std::uint64_t step = 1; step <= match_counts[card]; ++step) copies[card + step] += copies[card];
    }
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
    for (const CascadeCase& c : cases) EXPECT_EQ(copies_of(table_of(c.match_counts)), c.copies) << c.name;
}

// Only the next 64 cards' instances are pending at any time: wins of every
// length up to 64 must land on the right cards, past every turn of the ring.
TEST(DistributeCopies, WinsOfEveryLengthLandOnTheRightCards) {
    std::vector<std::uint64_t> match_counts;
    // Runs of single wins, cut by cards without any, so that the copies stay small.
    for (std::uint64_t card = 0; card < 1000; ++card) match_counts.push_back(card % 8 == 0 ? 0 : card % 3 == 0 ? 2 : 1);
    for (const std::uint64_t wins : {1, 2, 63, 64}) {
        std::vector<std::uint64_t> deck = match_counts;
        deck.insert(deck.begin() + 100, wins);
        deck.insert(deck.begin() + 300, 64);
        deck.resize(deck.size() + 64, 0);
        EXPECT_EQ(copies_of(table_of(deck)), plain_copies(deck)) << wins;
    }
}

TEST(DistributeCopies, FailsWhenWinsReachPastTheLastCard) {
    EXPECT_EQ(failure_of([] { copies_of(table_of({0, 2, 7})); }),
              "line 2: index out of bounds: the len is 3 but the index is 3");
    EXPECT_EQ(failure_of([] { copies_of(table_of({64, 0})); }),
              "line 1: index out of bounds: the len is 2 but the index is 2");
    // The wins that fit are handed out first: one that overflows is the failure.
    std::vector<std::uint64_t> match_counts;
    for (std::uint64_t card = 1; card <= 64; ++card) match_counts.push_back(64 - card);
    match_counts.back() = 0;
    match_counts[62] = 2;
    EXPECT_EQ(failure_of([&] { copies_of(table_of(match_counts)); }),
              "line 63: index out of bounds: the len is 64 but the index is 64");
}

TEST(DistributeCopies, ChecksEveryAddition) {
    // Card k of 65 wins every later card, so card k holds 2^(k-1) copies and
    // card 65 would hold 2^64.
    std::vector<std::uint64_t> match_counts;
    for (std::uint64_t card = 1; card <= 65; ++card) match_counts.push_back(65 - card);
    EXPECT_EQ(failure_of([&] { copies_of(table_of(match_counts)); }), "line 64: attempt to add with overflow");
    // Without its first card the table ends at 2^63 copies and a total of 2^64 - 1.
    match_counts.erase(match_counts.begin());
    CardTable cards = table_of(match_counts);
    EXPECT_EQ(copies_of(cards).back(), std::uint64_t{1} << 63);
    // The same table sums to 2^64 - 1 exactly; one more card overflows the total.
    EXPECT_EQ(total_card_copies(cards), UINT64_MAX);
    cards.append(score_card(0));
    EXPECT_EQ(failure_of([&] { total_card_copies(cards); }), "attempt to add with overflow");
    // The total overflows before the last card, whose wins reach too far: the
    // cascade's failure is the one reported.
    cards.append(score_card(0));
    cards.append(score_card(2));
    cards.append(score_card(0));
    EXPECT_EQ(failure_of([&] { total_card_copies(cards); }),
              "line " + std::to_string(cards.size() - 1) + ": index out of bounds: the len is " +
                  std::to_string(cards.size()) + " but the index is " + std::to_string(cards.size()));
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
