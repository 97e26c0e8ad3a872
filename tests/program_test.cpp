// The programs as a user sees them: bytes in, bytes out, exit status.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/decks.hpp"
#include "support/expect_diagnostic.hpp"
#include "support/expected_output.hpp"
#include "support/run_program.hpp"

namespace tally::testing {
namespace {

// One row of the table behind `GiveTheExactOutputAndStatus`: the bytes fed to a program and
// everything it must give back. A row with a diagnostic must also have exit status 101, because
// `expect_one_diagnostic` insists on it.
struct ProgramCase {
    const char* name;
    // A `std::string` with its own length, since one row's input holds zero bytes that would cut a
    // C string short.
    std::string input;
    // Compared in failing runs too, so it must hold whatever was printed before the failure, such
    // as the echo of the line at fault.
    std::string standard_output;
    int exit_status;
    std::string diagnostic;  // the one line on standard error after "<program>: " (status 101); empty for none
};

// A deck of `count` cards in which card k wins every later card, and its echo.
std::string doubling_deck(int count) {
    std::string deck;
    // The cards come without line feeds, so each gets one here. A count of 3 gives cards with 2, 1
    // and 0 matches, held 1, 2 and 4 times.
    for (const std::string& card : doubling_cards(count)) deck += card + "\n";
    return deck;
}

// Must be given the same count as `doubling_deck`. It covers the whole deck even where the copies
// overflow, because that failure comes after the banner.
std::string doubling_echo(int count) {
    std::string echo;
    for (const std::string& card : doubling_cards(count)) echo += "input " + card + "\n";
    return echo;
}

std::vector<ProgramCase> cases() {
    const std::string sixty_four = card_with_matches(64);
    return {
        {"empty input", "", banner(0) + report(0, 0, 0), 0, ""},
        {"worked example", "A: 3 4 | 3 4 9\nB: 8 | 8 2\nC: 6 | 1\n",
         echo_lines({"A: 3 4 | 3 4 9", "B: 8 | 8 2", "C: 6 | 1"}) + banner(3) + report(3, 3, 7), 0, ""},
        {"last line without a line feed", "A: 1 | 1\nB: 2 | 2",
         echo_lines({"A: 1 | 1", "B: 2 | 2"}) + banner(2) + report(2, 2, 3), 0, ""},
        {"carriage returns and outer spaces are trimmed, inner runs kept",
         " \tA:  1   2 |  2 \t\r\nB: 1 | 2\xc2\xa0\r\n",
         echo_lines({"A:  1   2 |  2", "B: 1 | 2"}) + banner(2) + report(2, 1, 3), 0, ""},
        {"echoes lines with white space of every kind around them",
         "\t A: 1 | 1 \r\nB: 2 | 2\xe3\x80\x80\n\xc2\xa0" "C: 3 | 3\xe2\x80\xa9\r\n\xe2\x80\x83" "D: 4 | 4  ",
         echo_lines({"A: 1 | 1", "B: 2 | 2", "C: 3 | 3", "D: 4 | 4"}) + banner(4) + report(4, 4, 10), 0, ""},
        {"labels are not looked at", "Card 9: 1 | 1\nCard 9: 1 | 1\n: 1 | 1\n" + std::string("\0x\0: 1 | 2\n", 11),
         echo_lines({"Card 9: 1 | 1", "Card 9: 1 | 1", ": 1 | 1", std::string("\0x\0: 1 | 2", 10)}) + banner(4) +
             report(4, 3, 10),
         0, ""},
        {"a blank line in the middle fails after its echo", "A: 1 | 1\n\nB: 1 | 1\n", echo_lines({"A: 1 | 1", ""}),
         101, "line 2: no ':' in card line \"\""},
        {"an empty last line fails too", "A: 1 | 1\n \t\r\n", echo_lines({"A: 1 | 1", ""}), 101,
         "line 2: no ':' in card line \"\""},
        {"a line that is not UTF-8 is not echoed", "A: 1 | 1\nB: \xc3\x28 | 1\nC: 1 | 1\n", echo_lines({"A: 1 | 1"}),
         101, "line 2: invalid UTF-8 at byte 4 of the line (0xc3)"},
        {"an overlong form is not UTF-8", "\xc0\xba 1 | 1\n", "", 101, "line 1: invalid UTF-8 at byte 1 of the line (0xc0)"},
        {"a bad number fails after its echo", "A: 1 | 1\nB: 1 | 1 x2\nC: 1 | 1\n",
         echo_lines({"A: 1 | 1", "B: 1 | 1 x2"}), 101, "line 2: own number 2 \"x2\" is not a number (an optional '+' and the digits 0-9 only)"},
        {"no vertical bar", "Card 1: 1 2 3\n", echo_lines({"Card 1: 1 2 3"}), 101,
         "line 1: no '|' after the ':' in card line \"Card 1: 1 2 3\""},
        // The reading looks past the trimmed text, at the white space the
        // line was trimmed of: it must not take it for more of the line.
        {"no vertical bar before trailing white space", ":1 \n:1\xc2\xa0\n", echo_lines({":1"}), 101,
         "line 1: no '|' after the ':' in card line \":1\""},
        {"no vertical bar before a trailing no-break space", ":1\xc2\xa0\n", echo_lines({":1"}), 101,
         "line 1: no '|' after the ':' in card line \":1\""},
        // A last line without a line feed is checked to its last byte, here
        // its only high byte: at the end of a short line, and where it starts
        // the deck's third block of 64 bytes, after a line of 64.
        {"a last line's last byte is checked", "A: 1 | 1\nB: 1 | 1\xff", echo_lines({"A: 1 | 1"}), 101,
         "line 2: invalid UTF-8 at byte 9 of the line (0xff)"},
        {"a last line's byte that starts the last block is checked",
         "A: 1 | 1" + std::string(55, ' ') + "\nB: 1 | 1" + std::string(56, ' ') + "\xc3", echo_lines({"A: 1 | 1"}), 101,
         "line 2: invalid UTF-8 at byte 65 of the line (0xc3)"},
        {"control bytes are escaped in the diagnostic", "A: 1\x1b[31m\n", echo_lines({"A: 1\x1b[31m"}), 101,
         "line 1: no '|' after the ':' in card line \"A: 1\\x1b[31m\""},
        {"64 matches score 2^63", sixty_four + "\n",
         echo_lines({sixty_four}) + banner(1) + report(1, 9223372036854775808U, 1), 0, ""},
        {"65 matches overflow", "A: 1 | 1\n" + card_with_matches(65) + "\n",
         echo_lines({"A: 1 | 1", card_with_matches(65)}), 101, "line 2: attempt to multiply with overflow"},
        {"points past 2^64 - 1 overflow", "A: 1 | 1\n" + sixty_four + "\n" + sixty_four + "\n",
         echo_lines({"A: 1 | 1", sixty_four, sixty_four}), 101, "line 3: attempt to add with overflow"},
        {"the last card's wins are never handed out", "A: 1 | 1\nB: 1 2 3 | 1 2 3\n",
         echo_lines({"A: 1 | 1", "B: 1 2 3 | 1 2 3"}) + banner(2) + report(2, 5, 3), 0, ""},
        {"wins past the last card fail after the banner", "A: 1 2 | 1 2\nB: 3 | 4\n",
         echo_lines({"A: 1 2 | 1 2", "B: 3 | 4"}) + banner(2), 101,
         "line 1: index out of bounds: the len is 2 but the index is 2"},
        {"copies past 2^64 - 1 overflow", doubling_deck(65), doubling_echo(65) + banner(65), 101,
         "line 64: attempt to add with overflow"},
        {"copies up to 2^64 - 1 are counted", doubling_deck(64),
         doubling_echo(64) + banner(64) + report(64, 9223372036854775807U, 18446744073709551615U), 0, ""},
        {"a total of copies past 2^64 - 1 overflows", doubling_deck(64) + "Z: | 1\n",
         doubling_echo(64) + echo_lines({"Z: | 1"}) + banner(65), 101, "attempt to add with overflow"},
    };
}

TEST(Programs, GiveTheExactOutputAndStatus) {
    for (const std::string& program : programs_under_test()) {
        for (const ProgramCase& c : cases()) {
            // Names the program and the row in a failure message, as the same checks run for each
            // pair and carry on after a mismatch.
            SCOPED_TRACE(program + ": " + c.name);
            const ProgramRun run = run_program(program, c.input);
            EXPECT_EQ(run.standard_output, c.standard_output);
            EXPECT_EQ(run.exit_status, c.exit_status);
            // A row without a diagnostic demands a silent standard error, so a stray warning fails
            // it even when output and status are right.
            if (c.diagnostic.empty()) {
                EXPECT_EQ(run.standard_error, "");
            } else {
                expect_one_diagnostic(run, program, c.diagnostic);
            }
        }
    }
}

TEST(Programs, IgnoreTheirArguments) {
    for (const std::string& program : programs_under_test()) {
        // The arguments look like options and a file name. The card on standard input must still
        // be the one processed, giving 1 point and 1 card.
        const ProgramRun run = run_program(program, "A: 1 | 1\n", {"--help", "-x", "deck.txt"});
        EXPECT_EQ(run.standard_output, echo_lines({"A: 1 | 1"}) + banner(1) + report(1, 1, 1));
        EXPECT_EQ(run.exit_status, 0);
    }
}

// The runner itself: a program that prints without end, as a fault could
// make one, is stopped and fails its test, and a test cannot hand a program
// more input than any test needs.
TEST(ProgramRunner, StopsAProgramThatPrintsWithoutEnd) {
    if (programs_are_emulated()) GTEST_SKIP() << "the emulator runs programs of this build only";
    // `yes` repeats its line forever, so this call can only end if `run_program` stops it, and it
    // must then throw rather than return a partial result.
    EXPECT_THROW(run_program("yes", ""), std::runtime_error);
    // One byte over the limit is the smallest size that must be refused.
    EXPECT_THROW(temporary_file_with(std::string(most_test_bytes + 1, 'x')), std::runtime_error);
}

}  // namespace
}  // namespace tally::testing
