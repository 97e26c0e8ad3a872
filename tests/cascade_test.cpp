// The copy cascade run as the cards arrive, held to the model's cascade over
// the whole deck at once; the line count, the checked additions and the report.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cascade.hpp"
#include "checked.hpp"
#include "failure_throw.hpp"
#include "line_count.hpp"
#include "report.hpp"
#include "support/cascade_decks.hpp"
#include "support/model.hpp"

namespace tally {
namespace {

using testing::doubling;
using testing::failure_of;
using testing::joined;
using testing::MatchCounts;

// What a cascade gives: the instances of every card and their total, or the
// diagnostic of its failure.
template <typename Count>
struct Outcome {
    std::vector<Count> copies;
    Count total = 0;
    std::optional<std::string> failure;
    bool operator==(const Outcome&) const = default;
};

template <typename Count>
std::ostream& operator<<(std::ostream& out, const Outcome<Count>& outcome) {
    if (outcome.failure) return out << *outcome.failure;
    out << "total " << +outcome.total << ", copies";
    for (const Count copies : outcome.copies) out << ' ' << +copies;
    return out;
}

// The model's cascade over the whole deck, as an Outcome: the instances and
// their total only where it gets through.
template <typename Count>
Outcome<Count> whole_deck_cascade(const MatchCounts& match_counts) {
    const model::CascadeResult<Count> result = model::cascade<Count>(match_counts);
    if (result.failure) return {{}, 0, result.failure};
    return {result.copies, result.total, std::nullopt};
}

// The same deck through CopyCascade, a card at a time.
template <typename Count, std::size_t most_wins>
Outcome<Count> streamed_cascade(const MatchCounts& match_counts) {
    Outcome<Count> outcome;
    CopyCascade<Count, most_wins> cascade;
    std::vector<Count> copies;
    for (const std::uint64_t match_count : match_counts) {
        copies.push_back(cascade.distribute_copies(Wins<most_wins>::at_most(match_count).value()));
    }
    EXPECT_EQ(cascade.card_count(), match_counts.size());
    outcome.failure = failure_of([&] { outcome.total = std::move(cascade).total_card_copies(); });
    if (!outcome.failure) outcome.copies = copies;
    return outcome;
}

Outcome<std::uint64_t> deck_cascade(const MatchCounts& match_counts) {
    return streamed_cascade<std::uint64_t, most_matches>(match_counts);
}

TEST(CopyCascade, HandsOutWinsInOrder) {
    struct Case {
        const char* name;
        MatchCounts match_counts;
        std::vector<std::uint64_t> copies;
    };
    const Case cases[] = {
        {"no cards", {}, {}},
        {"one card with matches is the last card", {5}, {1}},
        {"worked example", {2, 1, 0}, {1, 2, 4}},
        {"a last card with matches adds nothing", {1, 3}, {1, 2}},
        {"cards without matches still receive copies", {3, 0, 0, 1, 0}, {1, 2, 2, 2, 3}},
        {"a chain of single wins grows by one", {1, 1, 1, 1, 1}, {1, 2, 3, 4, 5}},
        {"wins that reach the end double", {4, 3, 2, 1, 0}, {1, 2, 4, 8, 16}},
    };
    for (const Case& c : cases) {
        std::uint64_t total = 0;
        for (const std::uint64_t copies : c.copies) total += copies;
        EXPECT_EQ(deck_cascade(c.match_counts), (Outcome<std::uint64_t>{c.copies, total, std::nullopt})) << c.name;
    }
}

// Only the next 64 cards' instances are pending at any time: wins of every
// length up to 64 must land on the right cards, past every turn of the ring.
TEST(CopyCascade, WinsOfEveryLengthLandOnTheRightCards) {
    MatchCounts match_counts;
    // Runs of single wins, cut by cards without any, so that the copies stay small.
    for (unsigned card = 0; card < 1000; ++card) match_counts.push_back(card % 8 == 0 ? 0 : card % 3 == 0 ? 2 : 1);
    for (const unsigned wins : {1, 2, 63, 64}) {
        MatchCounts deck = match_counts;
        deck.insert(deck.begin() + 100, wins);
        deck.insert(deck.begin() + 300, 64);
        deck.resize(deck.size() + 64, 0);
        const Outcome<std::uint64_t> expected = whole_deck_cascade<std::uint64_t>(deck);
        ASSERT_FALSE(expected.failure);
        EXPECT_EQ(deck_cascade(deck), expected) << wins;
    }
}

// Every way the deck's end decides a failure, with the 64-bit counts of a run.
TEST(CopyCascade, FailsAsTheWholeDeckWouldAtEveryEnding) {
    const MatchCounts to_the_most = testing::to_the_most();
    const MatchCounts reaching_further = testing::reaching_further();
    // Sixty-six cards that double, the first winning the 64 it can.
    MatchCounts past_the_most = doubling(66);
    past_the_most[0] = 64;
    struct Case {
        const char* name;
        MatchCounts match_counts;
        std::string failure;  // empty for a completed cascade
    };
    const Case cases[] = {
        {"card N - 1 wins two", {0, 2, 7}, "line 2: index out of bounds: the len is 3 but the index is 3"},
        {"the first card reaches past all", {64, 0}, "line 1: index out of bounds: the len is 2 but the index is 2"},
        {"card N - 1 wins one", {0, 1, 7}, ""},
        {"of two cards reaching past, the first", joined({{5, 0}, MatchCounts(64, 0), {3, 2, 0}}),
         "line 67: index out of bounds: the len is 69 but the index is 69"},
        {"an overflow of a card's instances", past_the_most, "line 64: attempt to add with overflow"},
        {"the deck just holds 2^64 - 1", doubling(64), ""},
        {"then one card more overflows the total", joined({doubling(64), {0}}), "attempt to add with overflow"},
        {"a card reaching past the end wins over the total", joined({doubling(64), {0, 0, 2, 0}}),
         "line 67: index out of bounds: the len is 68 but the index is 68"},
        // The last card's wins overflow the instances of a card that never
        // comes: they are not handed out, and only the total overflows.
        {"the last card's wins would overflow", joined({to_the_most, {1}}), "attempt to add with overflow"},
        {"with a card after it, they do", joined({to_the_most, {1}, {0}}), "line 65: attempt to add with overflow"},
        {"an overflow before the same card's reach past", joined({to_the_most, {2}, {0}}),
         "line 65: attempt to add with overflow"},
        {"an earlier card's reach past before an overflow", joined({reaching_further, {1}, {0}}),
         "line 64: index out of bounds: the len is 66 but the index is 66"},
        {"an overflow before a later card's reach past", joined({to_the_most, {1}, {0, 0, 5, 0}}),
         "line 65: attempt to add with overflow"},
    };
    for (const Case& c : cases) {
        const Outcome<std::uint64_t> expected = whole_deck_cascade<std::uint64_t>(c.match_counts);
        ASSERT_EQ(expected.failure.value_or(""), c.failure) << c.name;
        EXPECT_EQ(deck_cascade(c.match_counts), expected) << c.name;
    }
}

// Every deck of up to eight cards of 0 to 3 wins, alone and after runs of
// cards of 3 wins that take 8-bit counts near their limit, through a ring of
// three: every way a deck can end is reached.
TEST(CopyCascade, AgreesWithTheWholeDeckOnEverySmallDeck) {
    constexpr unsigned most_wins = 3;
    std::size_t completed = 0, out_of_bounds = 0, copies_overflow = 0, total_overflow = 0;
    for (const unsigned run : {0, 5, 6, 7}) {
        for (unsigned length = 0; length <= 8; ++length) {
            MatchCounts tail(length, 0);
            while (true) {
                const MatchCounts deck = joined({MatchCounts(run, most_wins), tail});
                const Outcome<std::uint8_t> expected = whole_deck_cascade<std::uint8_t>(deck);
                const Outcome<std::uint8_t> streamed = streamed_cascade<std::uint8_t, most_wins>(deck);
                if (streamed != expected) {
                    std::string cards;
                    for (const unsigned wins : deck) cards += std::to_string(wins) + ' ';
                    FAIL() << "deck " << cards << ": " << streamed << " instead of " << expected;
                }
                const std::string failure = expected.failure.value_or("");
                completed += failure.empty() ? 1 : 0;
                out_of_bounds += failure.find("index out of bounds") != std::string::npos ? 1 : 0;
                copies_overflow += failure.starts_with("line ") && failure.ends_with("overflow") ? 1 : 0;
                total_overflow += failure == "attempt to add with overflow" ? 1 : 0;
                // The next tail, counting in base most_wins + 1.
                std::size_t card = 0;
                while (card < length && tail[card] == most_wins) tail[card++] = 0;
                if (card == length) break;
                ++tail[card];
            }
        }
    }
    EXPECT_GT(completed, 0U);
    EXPECT_GT(out_of_bounds, 0U);
    EXPECT_GT(copies_overflow, 0U);
    EXPECT_GT(total_overflow, 0U);
}

TEST(LineCount, EndsTheRunAtTheLinePastTheLargestCount) {
    LineCount lines;
    EXPECT_EQ(lines.next_line(), 1U);
    lines.add_line();
    EXPECT_EQ(lines.lines(), 1);
    LineCount near_the_limit{2147483646};
    near_the_limit.add_line();
    EXPECT_EQ(near_the_limit.lines(), 2147483647);
    EXPECT_EQ(near_the_limit.next_line(), 2147483648U);
    EXPECT_EQ(failure_of([&] { near_the_limit.add_line(); }), "attempt to add with overflow");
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
