// What goes out in each write: every echo line whole in one write of its own,
// however long it is and whether or not its input line ends with a line feed;
// the banner and the report in one write each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/decks.hpp"
#include "support/expected_output.hpp"
#include "support/run_program.hpp"
#include "support/trace_writes.hpp"

namespace tally::testing {
namespace {

TEST(Writes, EveryEchoLineGoesOutWholeInOneWriteOfItsOwn) {
    // GTEST_SKIP returns from the test body, so where tracing cannot work the test counts as
    // skipped, not failed.
    if (!writes_can_be_traced()) GTEST_SKIP() << "ptrace does not reach a program run by an emulator";
    const std::string long_line = long_card(200'000);  // longer than the writer's first buffer
    struct Case {
        const char* name;
        std::string input;
        // Expected writes in order, one element per write. Two lines joined in one write, or one
        // line split over two, changes the count and fails the case.
        std::vector<std::string> writes;
        int exit_status;
    };
    // Spaces and tabs around a line are not echoed: the trimmed case feeds two leading spaces and
    // a trailing space and tab, yet expects the bare line. A bad line is still echoed before the
    // program exits with 101, and then neither banner nor report follows.
    const Case cases[] = {
        {"short lines",
         "A: 1 | 1\nB: 2 | 3\n",
         {echo_lines({"A: 1 | 1"}), echo_lines({"B: 2 | 3"}), banner(2), report(2, 1, 3)},
         0},
        {"a short last line without a line feed",
         "A: 1 | 1\nB: 2 | 3",
         {echo_lines({"A: 1 | 1"}), echo_lines({"B: 2 | 3"}), banner(2), report(2, 1, 3)},
         0},
        {"a long line among short ones",
         "A: 1 | 1\n" + long_line + "\nB: 2 | 3\n",
         {echo_lines({"A: 1 | 1"}), echo_lines({long_line}), echo_lines({"B: 2 | 3"}), banner(3), report(3, 2, 6)},
         0},
        {"a long last line without a line feed",
         "A: 1 | 1\n" + long_line,
         {echo_lines({"A: 1 | 1"}), echo_lines({long_line}), banner(2), report(2, 2, 3)},
         0},
        {"a long trimmed last line without a line feed",
         "A: 1 | 1\n  " + long_line + " \t",
         {echo_lines({"A: 1 | 1"}), echo_lines({long_line}), banner(2), report(2, 2, 3)},
         0},
        {"a bad line after a long one",
         long_line + "\nB: x | 3\n",
         {echo_lines({long_line}), echo_lines({"B: x | 3"})},
         101},
    };
    for (const std::string& program : programs_under_test()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(program_name(program) + ": " + c.name);
            const TracedRun traced = trace_writes(program, c.input);
            EXPECT_EQ(traced.run.exit_status, c.exit_status) << traced.run.standard_error;
            // ASSERT, because the loop below indexes both vectors up to the expected count and
            // would read past the end of a shorter trace. A mismatch ends the whole test,
            // including the cases and programs still to come.
            ASSERT_EQ(traced.writes.size(), c.writes.size());
            for (std::size_t i = 0; i < c.writes.size(); ++i) {
                // Compared with == inside EXPECT_TRUE so that a failure shows sizes and the first
                // 40 bytes, where EXPECT_EQ would print the long lines. Writes are numbered from 1
                // in the message.
                EXPECT_TRUE(traced.writes[i] == c.writes[i])
                    << "write " << i + 1 << ": " << traced.writes[i].size() << " bytes, "
                    << ::testing::PrintToString(traced.writes[i].substr(0, 40)) << " instead of " << c.writes[i].size()
                    << " bytes, " << ::testing::PrintToString(c.writes[i].substr(0, 40));
            }
        }
    }
}

}  // namespace
}  // namespace tally::testing
