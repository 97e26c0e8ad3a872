// Both readings held to each other and to the model, on decks made so that a
// misread number, a misplaced piece or a failure checked in the wrong place
// changes what comes out: near misses of every winning number, numbers of
// every length at every offset, the bytes of the grammar at every position,
// and every checked failure early, in the middle and last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "score.hpp"
#include "failure_throw.hpp"
#include "support/cascade_decks.hpp"
#include "support/decks.hpp"
#include "support/model.hpp"
#include "support/run_program.hpp"
#include "support/readings.hpp"
#include "text.hpp"
#include "count_matches.hpp"

namespace tally {
namespace {

using testing::failure_of;

// Checks one input line (untrimmed) with every reading against the model:
// the same trimmed text, and the same match count or exact diagnostic.
void expect_line_agrees(const std::string& line) {
    const std::string trimmed = model::trimmed(line);
    ASSERT_EQ(std::string(trim(line)), trimmed) << ::testing::PrintToString(line);
    const model::LineResult expected = model::evaluate_line(trimmed);
    for (const Reading reading : testing::available_readings()) {
        std::uint64_t match_count = 0;
        const auto failure = failure_of([&] { match_count = testing::match_count(trimmed, reading); });
        const char* name = testing::name_of(reading);
        if (expected.match_count) {
            EXPECT_EQ(failure, std::nullopt) << name << " reading of " << ::testing::PrintToString(trimmed);
            EXPECT_EQ(match_count, *expected.match_count)
                << name << " reading of " << ::testing::PrintToString(trimmed);
        } else {
            EXPECT_EQ(failure, expected.diagnostic) << name << " reading of " << ::testing::PrintToString(trimmed);
        }
    }
}

// Runs both programs on `deck` and holds what they print and how they end to
// the model.
void expect_run_agrees(const std::string& deck, const std::string& what) {
    const model::RunResult expected = model::run(deck);
    for (const std::string& program : testing::programs_under_test()) {
        const testing::ProgramRun run = testing::run_program(program, deck);
        SCOPED_TRACE(testing::program_name(program) + ": " + what);
        EXPECT_EQ(run.standard_output, expected.standard_output);
        EXPECT_EQ(run.standard_error, expected.diagnostic.empty()
                                          ? ""
                                          : testing::program_name(program) + ": " + expected.diagnostic + "\n");
        EXPECT_EQ(run.exit_status, expected.exit_status);
    }
}

// Numbers that sit where a reading's cases change: every value to 1100, the
// powers of two and their neighbours, and the edges of 32 and 64 bits.
std::vector<std::uint64_t> probe_numbers() {
    std::vector<std::uint64_t> numbers;
    for (std::uint64_t n = 0; n <= 1100; ++n) numbers.push_back(n);
    for (int bit = 11; bit < 64; ++bit) {
        const std::uint64_t power = std::uint64_t{1} << bit;
        numbers.insert(numbers.end(), {power - 1, power, power + 1});
    }
    numbers.insert(numbers.end(), {9999, 10000, 99999, 100000, 999999999999999999ULL, 10000000000000000000ULL,
                                   18446744073709551614ULL, 18446744073709551615ULL});
    return numbers;
}

// Numbers one digit, one bit or one place away from `n`, and its digits in
// another order or cut short: none of them equals `n` unless it has to.
std::vector<std::string> near_misses(std::uint64_t n) {
    std::vector<std::string> misses;
    const auto add = [&](std::uint64_t value) { misses.push_back(std::to_string(value)); };
    for (const std::uint64_t step : {1ULL, 10ULL, 100ULL, 1000ULL}) {
        if (n >= step) add(n - step);
        if (n <= UINT64_MAX - step) add(n + step);
    }
    for (int bit = 0; bit < 64; ++bit) {
        const std::uint64_t flipped = n ^ (std::uint64_t{1} << bit);
        if (bit < 12 || flipped < 100000) add(flipped);
    }
    const std::string digits = std::to_string(n);
    for (std::size_t i = 0; i + 1 < digits.size(); ++i) {
        std::string swapped = digits;
        std::swap(swapped[i], swapped[i + 1]);
        misses.push_back(swapped);
    }
    if (digits.size() > 1) {
        misses.push_back(digits.substr(1));                     // without its first digit
        misses.push_back(digits.substr(0, digits.size() - 1));  // without its last
        misses.push_back(digits.substr(digits.size() - 1));     // its last digit alone
    }
    misses.push_back(digits + "0");
    misses.push_back("0" + digits);  // equal: leading zeros do not count
    misses.push_back("+" + digits);  // equal too
    return misses;
}

// Filler numbers of two digits that are neither `a` nor `b`, `count` of them,
// odd or even.
std::string filler(int count, bool odd, const std::string& a, const std::string& b) {
    std::string text;
    for (int value = odd ? 11 : 12; count > 0 && value < 100; value += 2) {
        const std::string number = std::to_string(value);
        if (number == a || number == b) continue;
        text += " " + number;
        --count;
    }
    return text;
}

TEST(Differential, NearMissesOfEveryWinningNumberChangeTheCount) {
    std::string deck;
    std::size_t lines_in_deck = 0;
    const auto add_line = [&](const std::string& line) {
        expect_line_agrees(line);
        deck += line + "\n";
        ++lines_in_deck;
    };
    for (const std::uint64_t n : probe_numbers()) {
        const std::string winning = std::to_string(n);
        for (const std::string& miss : near_misses(n)) {
            // Short lines, which the AVX2 reading copies, and lines of
            // more than one window, with the two numbers on either side.
            add_line("C: " + winning + " | " + miss);
            add_line("C: " + miss + " | " + winning);
            add_line("C:" + filler(9, true, winning, miss) + " " + winning + " |" + filler(24, false, winning, miss) +
                     " " + miss);
            add_line("C: " + winning + filler(9, true, winning, miss) + " | " + miss +
                     filler(24, false, winning, miss));
        }
        // A winning number twice counts once; an own number twice counts twice.
        add_line("C: " + winning + " " + winning + " | " + winning);
        add_line("C: " + winning + " | " + winning + " " + winning);
        add_line("C: 7 " + winning + " 8 " + winning + " | 9 " + winning + filler(30, true, winning, "7"));
    }
    EXPECT_GT(lines_in_deck, 100000U);
    // The whole deck through the programs: one line that reads wrong changes
    // the points and the cascade.
    expect_run_agrees(deck, "the near-miss deck");
}

TEST(Differential, NumbersOfEveryLengthAtEveryOffset) {
    // Up to 21 digits (past 64 bits), and runs of digits around a window's 64 bytes.
    std::vector<std::size_t> lengths;
    for (std::size_t length = 1; length <= 21; ++length) lengths.push_back(length);
    lengths.insert(lengths.end(), {31, 32, 33, 62, 63, 64, 65, 66, 127, 128, 129});
    for (const std::size_t length : lengths) {
        std::string number;
        for (std::size_t i = 0; i < length; ++i) number += static_cast<char>('1' + (i * 7) % 9);
        const std::string nines(length, '9');
        const std::string one_and_zeros = "1" + std::string(length - 1, '0');
        for (const std::string& piece : {number, nines, one_and_zeros}) {
            for (const std::size_t label : {0, 1, 5, 31, 32, 63, 64}) {
                const std::string head = std::string(label, 'L') + ":";
                for (std::size_t offset = 0; offset <= 70; ++offset) {
                    const std::string gap(offset, ' ');
                    SCOPED_TRACE(piece + " at offset " + std::to_string(offset) + ", label " + std::to_string(label));
                    expect_line_agrees(head + gap + piece + " | " + piece);
                    expect_line_agrees(head + " 5 |" + gap + piece + " 5 " + piece);
                    expect_line_agrees(head + gap + piece + "|" + piece + gap);
                    expect_line_agrees(head + " 12 34" + gap + piece + "|" + gap + "34 " + piece);
                }
            }
        }
    }
}

TEST(Differential, TheBytesOfTheGrammarAtEveryPosition) {
    const std::string bases[] = {
        "Card 1: 41 48 | 83 41 5",
        "Card 12: 41 48 83 86 17  7 99 12  5 60 | 83 86  6 31 17  9 48 53 99  1  2  3  4  8 10 11 13 14 15 16",
        "C 3: 123 456 789 100 999 256 512 | 789 123 12 456 999 255 257 511 513 100 1000 99",
        // Numbers long enough to be read eight digits a step.
        "L 4: 1234567890123 98765 | 12345678901234567890 5 98765 1234567890123 4294967296 7",
    };
    // The bytes on either side of the digits ('/' and ';') among them.
    const std::string pieces[] = {":",
                                  "|",
                                  "+",
                                  "0",
                                  "5",
                                  "9",
                                  "12",
                                  "/",
                                  ";",
                                  " ",
                                  "  ",
                                  "\t",
                                  "\v",
                                  "\f",
                                  "\r",
                                  "\n",
                                  "\xc2\xa0",
                                  "\xe3\x80\x80",
                                  "\xe2\x80\xa8",
                                  "\xe2\x80\x8b",
                                  "x",
                                  "-",
                                  "\x1f",
                                  "||"};
    for (const std::string& base : bases) {
        for (std::size_t position = 0; position <= base.size(); ++position) {
            for (const std::string& piece : pieces) {
                SCOPED_TRACE("at " + std::to_string(position) + ": " + ::testing::PrintToString(piece));
                expect_line_agrees(base.substr(0, position) + piece + base.substr(position));
                if (position < base.size()) {
                    expect_line_agrees(base.substr(0, position) + piece + base.substr(position + 1));
                }
            }
        }
    }
}

// A deck of `count` good cards that win nothing, so that any card can be
// replaced without the cascade reaching it.
std::vector<std::string> quiet_deck(int count) {
    std::vector<std::string> lines;
    for (int card = 1; card <= count; ++card) {
        lines.push_back("Card " + std::to_string(card) + ": " + std::to_string(card % 90 + 10) + " 5 | 6 7 8");
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string deck;
    for (const std::string& line : lines) deck += line + "\n";
    return deck;
}

TEST(Differential, EveryCheckedFailureEarlyInTheMiddleAndLast) {
    constexpr int deck_size = 40;
    struct Failure {
        const char* name;
        std::vector<std::string> lines;  // put in place of as many cards of the deck
    };
    const Failure failures[] = {
        {"a bad winning piece", {"F: 1 2x | 1"}},
        {"a bad own piece after good ones", {"F: 1 2 | 1 2 +3 4+"}},
        {"an own number out of range with its sign", {"F: 1 | 2 +18446744073709551616"}},
        {"a winning number out of range", {"F: 18446744073709551616 | 1"}},
        {"a bad piece in both parts", {"F: 5000 x | y"}},
        {"a piece with a control byte", {"F: 1 | 2\x1b[0m"}},
        {"no colon", {"F 1 2 | 3"}},
        {"no bar", {"F: 1 2 3"}},
        {"a blank line", {""}},
        {"white space only", {" \t\xc2\xa0"}},
        {"a line that is not UTF-8", {"F: 1 | \xe2\x82"}},
        {"sixty-five matches", {testing::card_with_matches(65)}},
        {"points past 64 bits", {testing::card_with_matches(64), testing::card_with_matches(64)}},
        {"wins past the last card", {testing::card_with_matches(deck_size)}},
    };
    for (const Failure& failure : failures) {
        for (const int at : {0, deck_size / 2, deck_size - static_cast<int>(failure.lines.size())}) {
            std::vector<std::string> lines = quiet_deck(deck_size);
            std::copy(failure.lines.begin(), failure.lines.end(), lines.begin() + at);
            expect_run_agrees(joined(lines), std::string(failure.name) + " at card " + std::to_string(at + 1));
        }
    }
    // The cascade's own failures, with good cards before and after them.
    for (const int before : {0, 7}) {
        for (const int after : {0, 5}) {
            const auto around = [&](std::vector<std::string> middle) {
                std::vector<std::string> lines = quiet_deck(before);
                lines.insert(lines.end(), middle.begin(), middle.end());
                const std::vector<std::string> tail = quiet_deck(after);
                lines.insert(lines.end(), tail.begin(), tail.end());
                return joined(lines);
            };
            const std::string where = " after " + std::to_string(before) + " and before " + std::to_string(after);
            expect_run_agrees(around(testing::doubling_cards(65)), "copies past 64 bits" + where);
            std::vector<std::string> full = testing::doubling_cards(64);
            full.push_back("Z: | 1");
            expect_run_agrees(around(full), "a total of copies past 64 bits" + where);
            expect_run_agrees(around(testing::doubling_cards(64)), "copies just within 64 bits" + where);
            // Card 3 of the middle wins one card more than there are.
            std::vector<std::string> short_of_cards = quiet_deck(6);
            short_of_cards[2] = testing::card_with_matches(3 + after + 1);
            expect_run_agrees(around(short_of_cards), "wins one past the last card" + where);
        }
    }
}

// A deck of one card for each match count, in order.
std::string deck_of_matches(const testing::MatchCounts& match_counts) {
    std::vector<std::string> lines;
    for (const std::uint64_t match_count : match_counts) {
        lines.push_back(testing::card_with_matches(static_cast<int>(match_count)));
    }
    return joined(lines);
}

// The endings in which the cascade, run as the cards come, must decide at the
// end of the deck what it met on the way, through the programs: the deck that
// holds the most instances there can be, and after it, cards whose wins
// overflow or reach past the end, in every order.
TEST(Differential, TheCascadeEndsAsOverTheWholeDeck) {
    using testing::joined;
    using testing::MatchCounts;
    const MatchCounts to_the_most = testing::to_the_most();
    const MatchCounts reaching_further = testing::reaching_further();
    const struct {
        const char* name;
        MatchCounts match_counts;
    } endings[] = {
        {"the last card's wins would overflow a card that never comes", joined({to_the_most, {1}})},
        {"with a card after it, they overflow it", joined({to_the_most, {1, 0}})},
        {"an overflow before the same card's reach past the end", joined({to_the_most, {2, 0}})},
        {"an earlier card's reach past the end before an overflow", joined({reaching_further, {1, 0}})},
        {"an overflow before a later card's reach past the end", joined({to_the_most, {1, 0, 0, 5, 0}})},
        {"the deck holds the most instances there can be", joined({to_the_most, {0}})},
        {"a reach past the end 63 cards from it", joined({{63}, MatchCounts(63, 0)})},
        {"a reach to the end 64 cards from it", joined({{64}, MatchCounts(64, 0)})},
    };
    for (const auto& ending : endings) expect_run_agrees(deck_of_matches(ending.match_counts), ending.name);
}

// Long lines of varied numbers, so that any byte lost, repeated or left
// stale where the reader moves a line's start to the front of its buffer, or
// grows it, shows in the echo, across many reads of the programs' buffer.
TEST(Differential, LongLinesAcrossTheReadersBuffer) {
    std::string deck;
    testing::RandomNumbers next{88172645463325252ULL};
    for (int card = 1; deck.size() < (std::size_t{5} << 20); ++card) {
        const std::size_t numbers = 200 + next() % 2000;
        // Winning numbers that no own number equals, so that every card
        // scores nothing and the run gets through to its report.
        std::string line = "Card " + std::to_string(card) + ": 5000 5001 |";
        for (std::size_t i = 0; i < numbers; ++i) line.append(" ").append(std::to_string(next() % 1000));
        deck += line + "\n";
    }
    ASSERT_EQ(model::run(deck).exit_status, 0);
    expect_run_agrees(deck, "long lines");
}

// /proc/cpuinfo's flags for the first processor: the kernel's account of
// what the processor can do.
std::vector<std::string> processor_flags() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::vector<std::string> flags;
        for (std::string flag; words >> flag;) flags.push_back(flag);
        return flags;
    }
    return {};
}

TEST(Readings, TheAvx2ReadingRunsWhereTheProcessorHasIt) {
    if (!avx2_reading_built()) GTEST_SKIP() << "built with the plain reading only";
    const std::vector<std::string> flags = processor_flags();
    const auto has = [&](const char* flag) { return std::find(flags.begin(), flags.end(), flag) != flags.end(); };
    const bool capable = has("avx2") && has("bmi1") && has("bmi2");
    EXPECT_EQ(avx2_reading_available(), capable);
    // The reading every run takes.
    const bool portable = portable_reading_built() && has("ssse3") && has("popcnt");
    EXPECT_EQ(portable_reading_available(), portable);
    EXPECT_EQ(fastest_reading(), capable ? Reading::avx2 : portable ? Reading::portable : Reading::plain);
    if (!capable) GTEST_SKIP() << "this processor lacks AVX2, BMI1 or BMI2: the portable or the plain reading runs";
}

}  // namespace
}  // namespace tally
