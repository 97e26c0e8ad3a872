// How a card line is read: its grammar, the rules for repeated numbers, the
// diagnostic of every kind of bad line, the readings alike at every offset
// from the fast readings' window edges, and the lines the fast readings are
// meant for.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "failure_throw.hpp"
#include "line_text.hpp"
#include "text.hpp"
#include "support/line_checks.hpp"
#include "support/readings.hpp"
#include "avx2_reading.hpp"

namespace tally {
namespace {

using testing::failure_of_line;
using testing::matches;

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
    std::string diagnostic;
};

// How the diagnostic of a piece that is not a number ends, and of one whose
// value is past the largest.
const std::string not_a_number = " is not a number (an optional '+' and the digits 0-9 only)";
const std::string out_of_range = " is out of range (the largest number is 18446744073709551615)";

TEST(CountMatches, ReportsWhatIsWrongAndWhere) {
    const FailureCase cases[] = {
        {"", "no ':' in card line \"\""},
        {"Card 1 1 2 | 3", "no ':' in card line \"Card 1 1 2 | 3\""},
        {"Card 1: 1 2 3", "no '|' after the ':' in card line \"Card 1: 1 2 3\""},
        {"Card 1 | 2: 3 4", "no '|' after the ':' in card line \"Card 1 | 2: 3 4\""},
        {"Card 1: 5 | 5 | 5", "own number 2 \"|\"" + not_a_number},
        {"Card 1: 7 | -7", "own number 1 \"-7\"" + not_a_number},
        {"Card 1: 7 ++7 | 7", "winning number 2 \"++7\"" + not_a_number},
        {"Card 1: + | 7", "winning number 1 \"+\"" + not_a_number},
        {"Card 1: 7+ | 7", "winning number 1 \"7+\"" + not_a_number},
        {"Card 1: 12 34 56+ 7 | 7", "winning number 3 \"56+\"" + not_a_number},
        {"Card 1: 1 | 2 34 5x 6", "own number 3 \"5x\"" + not_a_number},
        {"Card 1: 1,5 | 7", "winning number 1 \"1,5\"" + not_a_number},
        {"Card 1: 1.5 | 7", "winning number 1 \"1.5\"" + not_a_number},
        {"Card 1: 1 | 2 3: 4", "own number 2 \"3:\"" + not_a_number},
        {"Card 1: \xd9\xa3 | 3", "winning number 1 \"\xd9\xa3\"" + not_a_number},  // ARABIC-INDIC DIGIT THREE
        {"Card 1: 1\xe2\x80\x8b"
         "2 | 3",
         "winning number 1 \"1\\u{200b}2\"" + not_a_number},  // U+200B
        {"Card 1: 1 | 2\x1f"
         "3",
         "own number 1 \"2\\x1f3\"" + not_a_number},
        {"Card 1: 18446744073709551616 | 1", "winning number 1 \"18446744073709551616\"" + out_of_range},
        {"Card 1: 1 | 99999999999999999999", "own number 1 \"99999999999999999999\"" + out_of_range},
        {"Card 1: 1 | 100000000000000000000000", "own number 1 \"100000000000000000000000\"" + out_of_range},
        {"Card 1: 20000000000000000000 | 1", "winning number 1 \"20000000000000000000\"" + out_of_range},
        {"Card 1: 29999999999999999999 | 1", "winning number 1 \"29999999999999999999\"" + out_of_range},
        // Past 2^64 and below 2 * 10^19, twenty digits wrap around to below
        // 10^19: 19999999999999999999 would be 1553255926290448383.
        {"Card 1: 19999999999999999999 | 1553255926290448383",
         "winning number 1 \"19999999999999999999\"" + out_of_range},
        {"Card 1: 1 | 18446744073709551616", "own number 1 \"18446744073709551616\"" + out_of_range},
        // A piece that goes on past too many digits is not a number at all.
        {"Card 1: 99999999999999999999x | 1", "winning number 1 \"99999999999999999999x\"" + not_a_number},
        {"Card 1: 99999999999999999999| 1", "winning number 1 \"99999999999999999999\"" + out_of_range},
        {"Card 1: 1 | 2 123456789012345678901234\xe2\x80\x8b"
         "5",
         "own number 2 \"123456789012345678901234\\u{200b}5\"" + not_a_number},
        {"Card 1: 1 | 2 +00018446744073709551616", "own number 2 \"+00018446744073709551616\"" + out_of_range},
        // A bad piece is named by its place in its part, whatever white
        // space stands before it, and quoted whole, its '+' too.
        {"Card 1: 1\xc2\xa0 2 x | 3", "winning number 3 \"x\"" + not_a_number},
        {"Card 1: 1 | 2\xe3\x80\x80\t3\xe2\x80\xa8x", "own number 3 \"x\"" + not_a_number},
        {"Card 1:+123x | 1", "winning number 1 \"+123x\"" + not_a_number},
        {"Card 1: 5 |+7x", "own number 1 \"+7x\"" + not_a_number},
        {"Card 1:+18446744073709551616 | 1", "winning number 1 \"+18446744073709551616\"" + out_of_range},
        // Both parts bad: the winning part is read first.
        {"Card 1: 1 x | y", "winning number 2 \"x\"" + not_a_number},
        {"Card 1: x | 99999999999999999999", "winning number 1 \"x\"" + not_a_number},
    };
    for (const FailureCase& c : cases) {
        EXPECT_EQ(failure_of_line(c.line), c.diagnostic) << c.line;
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
    for (int number = 1; number <= 30; ++number) wide_winning.append(" ").append(std::to_string(number));
    const std::string many_spaces(300, ' ');
    std::string three_digits_wide;
    for (int number = 100; number <= 160; ++number) three_digits_wide.append(" ").append(std::to_string(number));
    // The same numbers with a sign, after a tab and after a no-break space:
    // shifted, each byte of these lands on a window's edge.
    std::string signed_winning;
    std::string tabbed_winning;
    std::string no_break_winning;
    for (int number = 1; number <= 30; ++number) {
        signed_winning.append(" +").append(std::to_string(number));
        tabbed_winning.append("\t").append(std::to_string(number));
        no_break_winning.append("\xc2\xa0").append(std::to_string(number));
    }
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
        {"signed numbers", signed_winning + " |" + signed_winning + " +99 +007", 31},
        {"numbers after tabs", tabbed_winning + "\t|" + tabbed_winning + "\t99\r7", 31},
        {"numbers after no-break spaces",
         no_break_winning + " |" + no_break_winning +
             "\xc2\xa0"
             "99",
         30},
        {"a sign after a digit", signed_winning + " 1+2 | 1", std::nullopt},
        {"a sign before a space", signed_winning + " + 2 | 1", std::nullopt},
        {"a sign before a sign", signed_winning + " ++2 | 1", std::nullopt},
        {"a sign before the bar", signed_winning + " +| 1", std::nullopt},
        {"a sign before seventy digits", " 1 | 2 +" + std::string(70, '4'), std::nullopt},
        {"half a no-break space before seventy digits", " 1 | 2 \xc2" + std::string(70, '4'), std::nullopt},
        {"half a no-break space before a digit",
         no_break_winning + "\xa0"
                            "2 | 1",
         std::nullopt},
        {"half a no-break space after a digit", no_break_winning + " 2\xc2 | 1", std::nullopt},
        {"a control byte below the tab", tabbed_winning + "\b2 | 1", std::nullopt},
        {"a control byte above the carriage return",
         tabbed_winning + "\x0e"
                          "2 | 1",
         std::nullopt},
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

// The lines the fast readings are meant for, short and long, must not be
// left to the plain reading: a reading that gave them all up would give the
// same results, only slower, and no comparison of results would see it.
TEST(CountMatches, TheFastReadingsTakeTheLinesTheyAreMeantFor) {
    if (testing::available_readings().size() == 1) GTEST_SKIP() << "only the plain reading runs here";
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
        wide.substr(0, wide.find('|')) + "| 23 46",
    };
    // Numbers parted by other white space than spaces, or with a sign: lines
    // the portable reading takes too, wherever a window's edge falls.
    std::vector<std::string> other_separators = {
        "Card 1:\t5\t12 | 12\t9\r5",
        "Card 1:\xc2\xa0"
        "5\xc2\xa0"
        "12\xc2\xa0|\xc2\xa0"
        "12 9\xc2\xa0"
        "5",
    };
    for (const char* const separator : {" +", "\t", "\xc2\xa0"}) {
        std::string part;
        for (int number = 1; number <= 30; ++number) part.append(separator).append(std::to_string(number * 7 % 100));
        for (std::size_t shift = 0; shift < 64; ++shift) {
            other_separators.push_back("Card 1:" + std::string(shift, ' ') + part + " |" + part);
        }
    }
    for (const Reading reading : testing::available_readings()) {
        if (reading == Reading::plain) continue;
        for (const std::string& line : lines) {
            EXPECT_EQ(testing::fast_count(line, reading), testing::match_count(line, Reading::plain))
                << testing::name_of(reading) << " reading of " << line;
        }
        if (reading != Reading::portable) continue;
        for (const std::string& line : other_separators) {
            EXPECT_EQ(testing::fast_count(line, reading), testing::match_count(line, Reading::plain))
                << testing::name_of(reading) << " reading of " << quote(line);
        }
    }
}

}  // namespace
}  // namespace tally
