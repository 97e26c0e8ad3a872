#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "card.hpp"
#include "digits.hpp"
#include "failure_throw.hpp"
#include "support/decks.hpp"
#include "support/model.hpp"
#include "support/readings.hpp"
#include "vector_reading.hpp"
#include "match_counter.hpp"
#include "number_set.hpp"
#include "sort_numbers.hpp"

namespace tally {
namespace {

using testing::failure_of;

const char* name_of(Reading reading) { return reading == Reading::plain ? "plain" : "vector"; }

// The match count of `line`, which every reading must give alike.
std::uint64_t matches(const std::string& line) {
    const std::uint64_t plain = testing::match_count(line, Reading::plain);
    for (const Reading reading : testing::available_readings()) {
        EXPECT_EQ(testing::match_count(line, reading), plain) << name_of(reading) << " reading of " << line;
    }
    return plain;
}

// The diagnostic that `line` ends the run with, which every reading must give alike.
std::optional<std::string> failure_of_line(const std::string& line) {
    const auto plain = failure_of([&] { testing::match_count(line, Reading::plain); });
    for (const Reading reading : testing::available_readings()) {
        EXPECT_EQ(failure_of([&] { testing::match_count(line, reading); }), plain)
            << name_of(reading) << " reading of " << line;
    }
    return plain;
}

struct MatchCase {
    const char* line;
    std::uint64_t match_count;
};

TEST(CountMatches, FollowsTheGrammarAndTheDuplicateRules) {
    const MatchCase cases[] = {
        {"Card 7: 5 12 40 | 12 9 5 5 77", 3},
        {": |", 0},
        {"Card 1: 5 5 | 5", 1},
        {"Card 1: 5 | 5 5", 2},
        {"Card 1: 007 +8 | 7 8", 2},
        {"x: 1 | 1", 1},
        {"Card 1: 1 | 1", 1},
        {"Card 1 | 2: 3 | 3", 1},  // a bar before the first colon belongs to the label
        {"Card 1:1|1", 1},
        {"Card 1:  41   48 |   83  41 ", 1},
        {"Card 1: | 1 2 3", 0},
        {"Card 1: 1 2 3 |", 0},
        {"Card 1: 0 | 0 00 +0", 3},
        {"Card 1: 18446744073709551615 | 18446744073709551615 +018446744073709551615", 2},
        {"Card 1: 00000000000000000000000000000000000042 | 42", 1},
        {"Card 1: 10000000000000000000 | 10000000000000000000 +00000010000000000000000000", 2},
        {"\x01\x7f label: 1 | 1", 1},
        {"Card 1: 1\t2\r3\v4\f5 | 5\t\t4", 2},
        {"Card 1: 1\xc2\xa0"
         "2\xe3\x80\x80"
         "3 | 3\xe2\x80\x83"
         "2\xe2\x80\xa9"
         "1",
         3},
        {"Card 1: 1 2 3 | 4 5 6", 0},
        {"Card 1: 12\t34 5\v6 | 34 5 6 12", 4},
    };
    for (const MatchCase& c : cases) EXPECT_EQ(matches(c.line), c.match_count) << c.line;
}

struct FailureCase {
    const char* line;
    const char* diagnostic;
};

TEST(CountMatches, ReportsWhatIsWrongAndWhere) {
    const FailureCase cases[] = {
        {"", "no ':' in card line \"\""},
        {"Card 1 1 2 | 3", "no ':' in card line \"Card 1 1 2 | 3\""},
        {"Card 1: 1 2 3", "no '|' after the ':' in card line \"Card 1: 1 2 3\""},
        {"Card 1 | 2: 3 4", "no '|' after the ':' in card line \"Card 1 | 2: 3 4\""},
        {"Card 1: 5 | 5 | 5", "own number 2 \"|\" is not a number"},
        {"Card 1: 7 | -7", "own number 1 \"-7\" is not a number"},
        {"Card 1: 7 ++7 | 7", "winning number 2 \"++7\" is not a number"},
        {"Card 1: + | 7", "winning number 1 \"+\" is not a number"},
        {"Card 1: 7+ | 7", "winning number 1 \"7+\" is not a number"},
        {"Card 1: 12 34 56+ 7 | 7", "winning number 3 \"56+\" is not a number"},
        {"Card 1: 1 | 2 34 5x 6", "own number 3 \"5x\" is not a number"},
        {"Card 1: 1,5 | 7", "winning number 1 \"1,5\" is not a number"},
        {"Card 1: 1.5 | 7", "winning number 1 \"1.5\" is not a number"},
        {"Card 1: 1 | 2 3: 4", "own number 2 \"3:\" is not a number"},
        {"Card 1: \xd9\xa3 | 3", "winning number 1 \"\xd9\xa3\" is not a number"},  // ARABIC-INDIC DIGIT THREE
        {"Card 1: 1\xe2\x80\x8b"
         "2 | 3",
         "winning number 1 \"1\\u{200b}2\" is not a number"},  // U+200B
        {"Card 1: 1 | 2\x1f"
         "3",
         "own number 1 \"2\\x1f3\" is not a number"},
        {"Card 1: 18446744073709551616 | 1", "winning number 1 \"18446744073709551616\" is out of range"},
        {"Card 1: 1 | 99999999999999999999", "own number 1 \"99999999999999999999\" is out of range"},
        {"Card 1: 1 | 100000000000000000000000", "own number 1 \"100000000000000000000000\" is out of range"},
        {"Card 1: 20000000000000000000 | 1", "winning number 1 \"20000000000000000000\" is out of range"},
        {"Card 1: 29999999999999999999 | 1", "winning number 1 \"29999999999999999999\" is out of range"},
        // Past 2^64 and below 2 * 10^19, twenty digits wrap around to below
        // 10^19: 19999999999999999999 would be 1553255926290448383.
        {"Card 1: 19999999999999999999 | 1553255926290448383",
         "winning number 1 \"19999999999999999999\" is out of range"},
        {"Card 1: 1 | 18446744073709551616", "own number 1 \"18446744073709551616\" is out of range"},
        // A piece that goes on past too many digits is not a number at all.
        {"Card 1: 99999999999999999999x | 1", "winning number 1 \"99999999999999999999x\" is not a number"},
        {"Card 1: 99999999999999999999| 1", "winning number 1 \"99999999999999999999\" is out of range"},
        {"Card 1: 1 | 2 123456789012345678901234\xe2\x80\x8b"
         "5",
         "own number 2 \"123456789012345678901234\\u{200b}5\" is not a number"},
        {"Card 1: 1 | 2 +00018446744073709551616", "own number 2 \"+00018446744073709551616\" is out of range"},
        // A bad piece is named by its place in its part, whatever white
        // space stands before it, and quoted whole, its '+' too.
        {"Card 1: 1\xc2\xa0 2 x | 3", "winning number 3 \"x\" is not a number"},
        {"Card 1: 1 | 2\xe3\x80\x80\t3\xe2\x80\xa8x", "own number 3 \"x\" is not a number"},
        {"Card 1:+123x | 1", "winning number 1 \"+123x\" is not a number"},
        {"Card 1: 5 |+7x", "own number 1 \"+7x\" is not a number"},
        {"Card 1:+18446744073709551616 | 1", "winning number 1 \"+18446744073709551616\" is out of range"},
        // Both parts bad: the winning part is read first.
        {"Card 1: 1 x | y", "winning number 2 \"x\" is not a number"},
        {"Card 1: x | 99999999999999999999", "winning number 1 \"x\" is not a number"},
    };
    for (const FailureCase& c : cases) {
        const auto failure = failure_of_line(c.line);
        ASSERT_TRUE(failure.has_value()) << c.line;
        EXPECT_NE(failure->find(c.diagnostic), std::string::npos) << *failure;
    }
}

// The places where reading a line in blocks could go wrong, each at every
// offset against the block edges: spaces after the colon move the numbers
// against the windows that start there, and labels of several lengths move
// the end of the line. Both readings must give the count (or the failure)
// that the plain reading gives, and the count worked out here.
TEST(CountMatches, ReadsAlikeAtEveryOffsetFromTheBlockEdges) {
    struct Place {
        const char* name;
        std::string data;                          // after the colon
        std::optional<std::uint64_t> match_count;  // nothing: a failure, the same for both readings
    };
    std::string wide_winning;
    for (int number = 1; number <= 30; ++number) wide_winning += " " + std::to_string(number);
    const std::string many_spaces(300, ' ');
    std::string three_digits_wide;
    for (int number = 100; number <= 160; ++number) three_digits_wide += " " + std::to_string(number);
    const Place places[] = {
        {"one and two digits", " 5 12 40 | 12 9 5 5 77", 3},
        {"three digits", " 123 456 789 | 789 123 12 456 999", 3},
        {"three digits after one", " 1 123 | 123 1 23", 2},
        {"leading zeros", " 007 08 | 7 8 008 0", 3},
        {"a number of four digits", " 1234 5 | 1234 5", 2},
        {"a number of twenty digits", " 18446744073709551615 | 18446744073709551615 1", 1},
        {"no spaces around the bar", " 1 2|2 1", 2},
        {"numbers against the colon and the bar", "7 12|12 7 1", 2},
        {"the bar more than 256 bytes after the colon", many_spaces + "1 2 3" + many_spaces + "| 3 2", 2},
        {"own part far after the bar", " 42 |" + many_spaces + "42 42" + many_spaces + "1", 2},
        {"a part that falls back midway: a plus", wide_winning + " +31 | 31 30 1", 3},
        {"a part that falls back midway: a tab", " 1 | 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\t1", 1},
        {"a part that falls back midway: multibyte space",
         wide_winning + "\xe3\x80\x80"
                        "99 | 99 1",
         2},
        {"white space only around the numbers", "   |   ", 0},
        {"empty parts", "|", 0},
        {"a bad piece late in the winning part", wide_winning + " 3x | 1", std::nullopt},
        {"a bad piece late in the own part", " 1 |" + wide_winning + " 5x", std::nullopt},
        {"bad pieces in both parts", " 1 x | y", std::nullopt},
        {"a number too large late in a part", wide_winning + " 18446744073709551616 | 1", std::nullopt},
        {"wide parts", wide_winning + " |" + wide_winning + wide_winning, 60},
        // Ten winning and 25 own numbers, two columns wide, as most decks
        // have them: the own numbers start in the second half of a window.
        {"a typical card",
         " 41 48 83 86 17  7 99 12  5 60 | 83 86  6 31 17  9 48 53 99  1  2  3  4  8 10 11 13 14 15 16 18 19 20 21 22",
         5},
        {"own numbers then spaces", " 5 6 | 5 6" + std::string(90, ' '), 2},
        // A bad byte or a second bar that is a window's last byte other than
        // a digit must still be seen.
        {"a bad byte before digits", wide_winning + " x12 | 1", std::nullopt},
        {"a second bar before digits", " 1 |" + wide_winning + " |12", std::nullopt},
        {"wide parts of three digits", three_digits_wide + " |" + three_digits_wide + " 99", 61},
    };
    for (const Place& place : places) {
        for (const std::size_t label : {0, 1, 2, 31, 63}) {
            for (std::size_t shift = 0; shift <= 70; ++shift) {
                const std::string line = std::string(label, 'L') + ":" + std::string(shift, ' ') + place.data;
                SCOPED_TRACE(std::string(place.name) + ", label " + std::to_string(label) + ", shifted by " +
                             std::to_string(shift));
                if (place.match_count) {
                    EXPECT_EQ(matches(line), *place.match_count);
                } else {
                    EXPECT_TRUE(failure_of_line(line).has_value());
                }
            }
        }
    }
}

// The reading reads the byte after a line's text as the end of its last
// number, so it takes only text that has such a byte: the reader's lines and
// strings, not a view of text that may go on with a digit, nor a temporary
// string that is gone when the reading looks.
static_assert(!std::is_constructible_v<LineText, std::string_view>);
static_assert(!std::is_constructible_v<LineText, const char*>);
static_assert(!std::is_constructible_v<LineText, std::string&&>);
static_assert(std::is_constructible_v<LineText, const std::string&>);

// The lines the vector reading is meant for, short and long, must not be
// left to the plain reading: a reading that gave them all up would give the
// same results, only slower, and no comparison of results would see it.
TEST(CountMatches, TheVectorReadingTakesTheLinesItIsMeantFor) {
    if (!vector_reading_available()) GTEST_SKIP() << "the vector reading does not run here";
    std::string wide = "Card 1:";
    for (int number = 1; number <= 40; ++number) wide.append(" ").append(std::to_string(number * 23 % 1000));
    wide += " |";
    for (int number = 1; number <= 60; ++number) wide.append(" ").append(std::to_string(number * 37 % 1000));
    const std::string lines[] = {
        ": |",
        "Card 1: 5 | 5",
        "Card 7: 5 12 40 | 12 9 5 5 77",
        "Card 1: 123 456 | 456 7",
        "C:1|1",
        "Card   12: 41 48 83 86 17  7 99 12  5 60 | 83 86  6 31 17  9 48 53 99  1  2  3  4  8 10 11 13 14 15 16",
        wide,
    };
    for (const std::string& line : lines) {
        EXPECT_EQ(count_matches_vector(line), testing::match_count(line, Reading::plain)) << line;
    }
}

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

std::string card_line(const std::vector<std::uint64_t>& winning, const std::vector<std::uint64_t>& own) {
    std::string line = "Card 1:";
    for (const std::uint64_t number : winning) line.append(" ").append(std::to_string(number));
    line += " |";
    for (const std::uint64_t number : own) line.append(" ").append(std::to_string(number));
    return line;
}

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

// Eight bytes a step: for every byte value at every place after digits, with
// any bytes after it, the digits counted before it and their value are those
// that one byte at a time gives.
TEST(EightDigits, CountAndValueAsOneByteAtATime) {
    testing::RandomNumbers next{7};
    for (int place = 0; place <= 8; ++place) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text(8, '0');
            for (char& digit : text) digit = static_cast<char>('0' + next() % 10);
            if (place < 8) text[static_cast<std::size_t>(place)] = static_cast<char>(byte);
            for (int after = place + 1; after < 8; ++after)
                text[static_cast<std::size_t>(after)] = static_cast<char>(next());
            std::size_t count = 0;
            std::uint64_t value = 0;
            for (; count < 8 && digit_value(text[count]) <= 9; ++count) value = value * 10 + digit_value(text[count]);
            const std::uint64_t values = eight_digit_values(text.data());
            SCOPED_TRACE(::testing::PrintToString(text));
            ASSERT_EQ(not_digits(values) == 0, count == 8);
            ASSERT_EQ(leading_digits(not_digits(values)), count);
            if (count > 0) {
                ASSERT_EQ(digits_value(values, static_cast<unsigned>(count)), value);
            }
        }
    }
}

TEST(SortNumbers, SortsLikeAComparisonSortAtEverySizeAndSpread) {
    testing::RandomNumbers next{99};
    for (const std::size_t size : {0, 1, 2, 255, 256, 257, 5000, 100000}) {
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
