// The programs under faults of their streams and under large or strange input.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "line_reader.hpp"
#include "support/decks.hpp"
#include "support/expect_diagnostic.hpp"
#include "support/expected_output.hpp"
#include "support/run_program.hpp"
#include "support/sanitizers.hpp"

namespace tally::testing {
namespace {

// Runs `program` on `input` with standard output going to `output` (which
// the test then closes) and standard error to a file.
ProgramRun run_with_output(const std::string& program, const std::string& input, int output) {
    const int input_fd = temporary_file_with(input);
    Started started = start_with_error_file(program, input_fd, output);
    ::close(input_fd);
    return finish(started);
}


TEST(Faults, AFullDeviceIsAFailedWrite) {
    // The echo of the first line fails; with no line, the banner does.
    const std::pair<int, std::string> decks[] = {
        {3, "line 1: failed printing to stdout: No space left on device"},
        {0, "failed printing to stdout: No space left on device"},
    };
    for (const std::string& program : programs_under_test()) {
        for (const auto& [cards, diagnostic] : decks) {
            const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            ASSERT_GE(full, 0);
            const ProgramRun run = run_with_output(program, deck_of(cards), full);
            ::close(full);
            expect_one_diagnostic(run, program, diagnostic);
        }
    }
}

// A file-size limit that the output reaches: the write that would pass it
// takes what fits, the next fails (EFBIG), and that is reported like any
// failed write, in the echo, the banner or the report, never as death by
// SIGXFSZ. What was written is the output up to the limit.
TEST(Faults, AFileSizeLimitIsAFailedWriteNotASignal) {
    constexpr int cards = 100;
    const std::string output = output_of_deck_of(cards);
    const std::size_t echo_size = output.find("\n Ingested");
    const std::size_t report_start = output.find("\n Processed");
    // Where the echo of card `card` starts.
    const auto echo_of = [&](int card) { return output.find("input Card " + std::to_string(card) + ":"); };
    const std::string echo_failure = ": failed printing to stdout: File too large";
    const std::string failure = "failed printing to stdout: File too large";
    const std::pair<std::size_t, std::string> limits[] = {
        {1, "line 1" + echo_failure},
        {echo_of(34), "line 34" + echo_failure},
        {echo_of(34) + 10, "line 34" + echo_failure},
        {echo_of(100) + 5, "line 100" + echo_failure},
        {echo_size, failure},
        {echo_size + 5, failure},
        {report_start, failure},
        {output.size() - 1, failure},
    };
    for (const std::string& program : programs_under_test()) {
        for (const auto& [limit, diagnostic] : limits) {
            SCOPED_TRACE(program_name(program) + ": a limit of " + std::to_string(limit) + " bytes");
            const int input_fd = temporary_file_with(deck_of(cards));
            const int output_fd = temporary_file_with("");
            // Standard error to a pipe, which no file-size limit applies to.
            Pipe error = make_pipe();
            ChildLimits child_limits;
            child_limits.file_size = limit;
            const int pid = start_program(program, {input_fd, output_fd, error.write_end}, {}, child_limits);
            ::close(input_fd);
            close_fd(error.write_end);
            ProgramRun run;
            run.standard_error = read_all(error.read_end);
            close_fd(error.read_end);
            wait_for_child(pid, run);
            expect_one_diagnostic(run, program, diagnostic);
            EXPECT_EQ(file_content(output_fd), output.substr(0, limit));
            ::close(output_fd);
        }
    }
}

// The reader takes every echo line and goes away before the banner: the
// banner is the write that fails.
TEST(Faults, AReaderThatGoesAwayBeforeTheBannerIsAFailedWrite) {
    constexpr int cards = 5;
    const std::string output = output_of_deck_of(cards);
    const std::string echo = output.substr(0, output.find("\n Ingested"));
    for (const std::string& program : programs_under_test()) {
        Pipe input = make_pipe();
        Started started = start_reading_output(program, input.read_end);
        close_fd(input.read_end);
        // The input stays open until the reader has gone, so the banner
        // cannot be written before.
        write_all(input.write_end, deck_of(cards));
        EXPECT_EQ(read_until(started.output, echo), echo);
        close_fd(started.output);
        close_fd(input.write_end);
        expect_one_diagnostic(finish(started), program, "failed printing to stdout: Broken pipe");
    }
}

// Keeps the calling thread, and the processes it starts, on one processor
// while it lives: the first this process may use.
class OnOneProcessor {
   public:
    OnOneProcessor() {
        check(::sched_getaffinity(0, sizeof allowed_, &allowed_) == 0, "sched_getaffinity");
        int processor = 0;
        while (!CPU_ISSET(processor, &allowed_)) ++processor;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        check(::sched_setaffinity(0, sizeof one, &one) == 0, "sched_setaffinity");
    }
    ~OnOneProcessor() { ::sched_setaffinity(0, sizeof allowed_, &allowed_); }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

   private:
    cpu_set_t allowed_;
};

// Short programs started over and over, each waited for, on the processor
// of OnOneProcessor, while it lives: the load of a build or a shell loop,
// under which the kernel's sampled processor time runs ahead of the precise
// clock.
class ShortProgramsOnOneProcessor {
   public:
    ShortProgramsOnOneProcessor()
        : load_([this] {
              const OnOneProcessor pinned;
              char true_program[] = "true";
              char* const argv[] = {true_program, nullptr};
              while (!stop_.load()) {
                  pid_t pid = -1;
                  if (::posix_spawnp(&pid, "true", nullptr, nullptr, argv, environ) != 0) continue;
                  ::waitpid(pid, nullptr, 0);
              }
          }) {}
    ~ShortProgramsOnOneProcessor() {
        stop_.store(true);
        load_.join();
    }
    ShortProgramsOnOneProcessor(const ShortProgramsOnOneProcessor&) = delete;
    ShortProgramsOnOneProcessor& operator=(const ShortProgramsOnOneProcessor&) = delete;

   private:
    std::atomic<bool> stop_{false};
    std::thread load_;
};

// A processor-time limit ends the run with one line and status 101, at
// whatever line it came: set as `ulimit -t` sets it, soft and hard alike,
// where the kernel would kill the program at the hard limit without a word,
// on a quiet machine and on a processor shared with a stream of short
// programs; and as a soft limit alone, whose signal, SIGXCPU, would end it
// silently.
TEST(Faults, AProcessorTimeLimitEndsWithOneLine) {
    if (programs_are_emulated()) GTEST_SKIP() << "the limit would apply to the emulator's own time too";
    std::signal(SIGPIPE, SIG_IGN);
    struct Case {
        bool soft_limit_only;
        bool loaded;
    };
    for (const Case test : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        for (const std::string& program : programs_under_test()) {
            // The two programs are one code: one of them is enough under load.
            if (test.loaded && program != programs_under_test().front()) continue;
            SCOPED_TRACE(program_name(program) + (test.soft_limit_only ? ", a soft limit only" : ", soft and hard") +
                         (test.loaded ? ", short programs on its processor" : ""));
            std::optional<ShortProgramsOnOneProcessor> load;
            if (test.loaded) load.emplace();
            Pipe input = make_pipe();
            const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            ASSERT_GE(null_fd, 0);
            ChildLimits limits;
            limits.cpu_seconds = 1;
            limits.cpu_soft_limit_only = test.soft_limit_only;
            Started started;
            {
                // The program starts on the load's processor; the writer below may run anywhere.
                std::optional<OnOneProcessor> pinned;
                if (test.loaded) pinned.emplace();
                started = start_with_error_file(program, input.read_end, null_fd, limits);
            }
            close_fd(input.read_end);
            ::close(null_fd);
            // Cards without end, until the program has gone and the pipe breaks.
            std::thread writer([fd = input.write_end] {
                const std::string block = deck_of(2000);
                while (::write(fd, block.data(), block.size()) > 0) {
                }
                ::close(fd);
            });
            const ProgramRun run = finish(started);
            writer.join();
            EXPECT_EQ(run.exit_status, 101);
            EXPECT_EQ(run.signal, 0);
            EXPECT_TRUE(
                std::regex_match(run.standard_error,
                                 std::regex(program_name(program) + ": line [1-9][0-9]*: CPU time limit exceeded\n")))
                << run.standard_error;
        }
    }
}

// Every finite processor-time limit lets a run that stays under it complete:
// the largest ones too, whose nanoseconds, or microseconds, are past 64 bits.
// The deck takes many ticks of the processor-time clock, so that a warning
// set to come at once would come.
TEST(Faults, AVeryLargeProcessorTimeLimitLetsTheRunComplete) {
    if (programs_are_emulated()) GTEST_SKIP() << "the limit would apply to the emulator's own time too";
    constexpr int cards = 200'000;
    const std::string deck = deck_of(cards);
    for (const std::uint64_t seconds : {std::uint64_t{9'000'000'000}, std::uint64_t{10'000'000'000},
                                        std::uint64_t{RLIM_INFINITY - 1}}) {
        for (const std::string& program : programs_under_test()) {
            SCOPED_TRACE(program_name(program) + ": " + std::to_string(seconds) + " s");
            const int input_fd = temporary_file_with(deck);
            ChildLimits limits;
            limits.cpu_seconds = seconds;
            Started started = start_reading_output(program, input_fd, limits);
            ::close(input_fd);
            const ProgramRun run = finish(started);
            EXPECT_EQ(run.exit_status, 0);
            EXPECT_EQ(run.standard_error, "");
            EXPECT_TRUE(run.standard_output == output_of_deck_of(cards)) << run.standard_output.size() << " bytes";
        }
    }
}

TEST(Faults, AReaderThatGoesAwayIsAFailedWriteNotASignal) {
    for (const std::string& program : programs_under_test()) {
        const int input_fd = temporary_file_with(deck_of(100000));
        Started started = start_reading_output(program, input_fd);
        ::close(input_fd);
        // Like `head -n 1`: read the first line, then leave.
        std::string first_line;
        char byte = 0;
        while (first_line.find('\n') == std::string::npos && ::read(started.output, &byte, 1) == 1) first_line += byte;
        close_fd(started.output);
        const ProgramRun run = finish(started);
        EXPECT_EQ(first_line, "input Card 1: 1 2 3 | 3 4 5\n");
        // The echo of some later line is the write that fails; which one
        // depends on how much the pipe held when the reader left.
        EXPECT_EQ(run.exit_status, 101);
        EXPECT_EQ(run.signal, 0);
        EXPECT_TRUE(std::regex_match(
            run.standard_error, std::regex(program_name(program) + ": line [1-9][0-9]*: failed printing to stdout: "
                                                                   "Broken pipe\n")))
            << run.standard_error;
    }
}

// Every way of starting with one, two or all three standard streams closed,
// on a deck that completes and on one that fails: a closed standard input
// reads as an empty deck, and what goes to a closed stream is discarded
// without failing the run or changing what the open streams receive.
TEST(Faults, ClosedStandardStreamsAreOpenedOnTheNullDevice) {
    struct Deck {
        std::string input;
        int exit_status;
        std::string standard_output;
        std::string diagnostic;  // after "<program>: "; empty for none
    };
    const Deck decks[] = {
        {"A: 1 | 1\n", 0, echo_lines({"A: 1 | 1"}) + banner(1) + report(1, 1, 1), ""},
        {"A: 1 | 1\nB: x | 1\n", 101, echo_lines({"A: 1 | 1", "B: x | 1"}),
         "line 2: winning number 1 \"x\" is not a number (an optional '+' and the digits 0-9 only)"},
    };
    const Deck empty_deck{"", 0, banner(0) + report(0, 0, 0), ""};
    for (const std::string& program : programs_under_test()) {
        for (int closed = 1; closed < 8; ++closed) {
            const bool input_closed = (closed & 1) != 0;
            const bool output_closed = (closed & 2) != 0;
            const bool error_closed = (closed & 4) != 0;
            for (const Deck& deck : decks) {
                SCOPED_TRACE(program + ": closed" + (input_closed ? " stdin" : "") + (output_closed ? " stdout" : "") +
                             (error_closed ? " stderr" : "") + ", deck " + ::testing::PrintToString(deck.input));
                const Deck& expected = input_closed ? empty_deck : deck;
                const int input_fd = input_closed ? -1 : temporary_file_with(deck.input);
                Pipe output = output_closed ? Pipe{} : make_pipe();
                const int error_fd = error_closed ? -1 : temporary_file_with("");
                const int pid = start_program(program, {input_fd, output.write_end, error_fd});
                if (input_fd >= 0) ::close(input_fd);
                close_fd(output.write_end);
                ProgramRun run;
                if (!output_closed) run.standard_output = read_all(output.read_end);
                close_fd(output.read_end);
                wait_for_child(pid, run);
                if (!error_closed) {
                    run.standard_error = file_content(error_fd);
                    ::close(error_fd);
                }
                EXPECT_EQ(run.exit_status, expected.exit_status);
                if (!output_closed) {
                    EXPECT_EQ(run.standard_output, expected.standard_output);
                }
                if (!error_closed) {
                    const std::string line = program_name(program) + ": " + expected.diagnostic + "\n";
                    EXPECT_EQ(run.standard_error, expected.diagnostic.empty() ? "" : line);
                }
            }
        }
    }
}

TEST(Faults, ANonBlockingStandardErrorStillGetsTheWholeDiagnostic) {
    // A long bad piece makes a long diagnostic; a full, non-blocking pipe on
    // standard error must not lose it.
    const std::string bad_piece(100, 'x');
    for (const std::string& program : programs_under_test()) {
        Pipe error = make_pipe();
        ASSERT_EQ(::fcntl(error.write_end, F_SETFL, O_NONBLOCK), 0);
        ASSERT_GT(::fcntl(error.write_end, F_SETPIPE_SZ, 4096), 0);
        write_all(error.write_end, std::string(4096, '.'));  // fill it
        const int input_fd = temporary_file_with("A: 1 | " + bad_piece + "\n");
        const int pid = start_program(program, {input_fd, -1, error.write_end});
        ::close(input_fd);
        close_fd(error.write_end);
        // The diagnostic is drained once the program waits for the pipe.
        if (!programs_are_emulated()) {
            ASSERT_TRUE(wait_until_blocked_in(pid, system_call_of_poll)) << "the program never waited on the pipe";
        }
        const std::string text = read_all(error.read_end);
        close_fd(error.read_end);
        ProgramRun run;
        wait_for_child(pid, run);
        EXPECT_EQ(run.exit_status, 101);
        EXPECT_EQ(text.substr(4096), program_name(program) + ": line 1: own number 1 \"" + bad_piece.substr(0, 80) +
                                         "\"... is not a number (an optional '+' and the digits 0-9 only)\n");
    }
}

// A deck of ordinary cards with lines longer than the pipe buffer among them:
// one that the writer sends as a single piece and one that it sends as it is.
std::string deck_with_long_lines() {
    const std::string deck = deck_of(300);
    return deck + long_card(20'000) + "\n" + deck + long_card(std::size_t{3} << 20) + "\n" + deck;
}

TEST(Faults, SlowAndNonBlockingReadersLoseAndRepeatNothing) {
    const std::string deck = deck_with_long_lines();
    const ProgramRun reference = run_program(KESTREL_PATH, deck);
    ASSERT_EQ(reference.exit_status, 0) << reference.standard_error;
    ASSERT_GT(reference.standard_output.size(), deck.size());
    for (const std::string& program : programs_under_test()) {
        for (const bool non_blocking : {false, true}) {
            Pipe output = make_pipe();
            if (non_blocking) {
                // O_NONBLOCK on the shared file description reaches the child,
                // and a small pipe makes writes run into EAGAIN at once.
                ASSERT_EQ(::fcntl(output.write_end, F_SETFL, O_NONBLOCK), 0);
                ASSERT_GT(::fcntl(output.write_end, F_SETPIPE_SZ, 4096), 0);
            }
            const int input_fd = temporary_file_with(deck);
            Started started = start_with_error_file(program, input_fd, output.write_end);
            ::close(input_fd);
            close_fd(output.write_end);
            const std::string drained = drain_slowly(output.read_end, 1000, std::chrono::microseconds(200), 200);
            close_fd(output.read_end);
            ProgramRun run = finish(started);
            run.standard_output = drained;
            EXPECT_EQ(run.exit_status, 0) << program << (non_blocking ? " non-blocking" : "");
            EXPECT_EQ(run.standard_error, "");
            EXPECT_TRUE(run.standard_output == reference.standard_output)
                << program << (non_blocking ? " non-blocking" : "") << ": " << run.standard_output.size()
                << " bytes instead of " << reference.standard_output.size();
        }
    }
}

TEST(Faults, ADirectoryOnStandardInputIsAFailedRead) {
    for (const std::string& program : programs_under_test()) {
        const int directory = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(directory, 0);
        const int error_fd = temporary_file_with("");
        ProgramRun run = run_on(program, directory, error_fd);
        ::close(directory);
        run.standard_error = file_content(error_fd);
        ::close(error_fd);
        EXPECT_EQ(run.standard_output, "");
        expect_one_diagnostic(run, program, "line 1: failed reading stdin: Is a directory");
    }
}

TEST(Faults, EachEchoArrivesBeforeTheNextLineIsSent) {
    for (const std::string& program : programs_under_test()) {
        for (const bool non_blocking_input : {false, true}) {
            // A non-blocking empty pipe has no data yet; it is not the end of the input.
            Pipe input = make_pipe(non_blocking_input ? O_NONBLOCK : 0);
            Pipe output = make_pipe();
            const int pid = start_program(program, {input.read_end, output.write_end, -1});
            close_fd(input.read_end);
            close_fd(output.write_end);
            // The first line is sent once the program waits for input: a
            // non-blocking one has found the pipe empty, and polls it.
            if (!programs_are_emulated()) {
                ASSERT_TRUE(wait_until_blocked_in(pid, non_blocking_input ? system_call_of_poll : SYS_read))
                    << "the program never waited for input";
            }
            write_all(input.write_end, "A: 1 2 | 2");
            write_all(input.write_end, "\n");
            EXPECT_EQ(read_until(output.read_end, "input A: 1 2 | 2\n"), "input A: 1 2 | 2\n");
            write_all(input.write_end, "B: 3 | 4\n");
            EXPECT_EQ(read_until(output.read_end, "input B: 3 | 4\n"), "input B: 3 | 4\n");
            close_fd(input.write_end);
            ProgramRun run;
            run.standard_output = read_all(output.read_end);
            close_fd(output.read_end);
            wait_for_child(pid, run);
            EXPECT_EQ(run.exit_status, 0);
            EXPECT_EQ(run.standard_output, banner(2) + report(2, 1, 3));
        }
    }
}

constexpr std::size_t read_block = LineReader::first_capacity;

// Text of `size` bytes that ends with `tail`, padded in front with a card.
std::string line_ending_with(const std::string& tail, std::size_t size) {
    std::string line = "Pad: 1 |";
    line.append(size - line.size() - tail.size(), ' ');
    return line + tail;
}

TEST(Faults, LinesAndCharactersAcrossTheReadBuffersBoundary) {
    struct Case {
        const char* name;
        std::string input;
        int exit_status;
        std::size_t echoed_lines;
    };
    const std::string ideographic_space = "\xe3\x80\x80";
    const Case cases[] = {
        // The line feed is the last byte of the first block, then the first of the second.
        {"line feed ends the first block", line_ending_with(" 1\n", read_block) + "B: 1 | 1\n", 0, 2},
        {"line feed starts the second block", line_ending_with(" 1\n", read_block + 1) + "B: 1 | 1\n", 0, 2},
        // A three-byte space that straddles the boundary separates numbers.
        {"space across the boundary", line_ending_with(" 1" + ideographic_space + "1\n", read_block + 3), 0, 1},
        // The same bytes cut short are not UTF-8, wherever the cut falls.
        {"cut sequence across the boundary",
         line_ending_with(" 1\n", 100) + line_ending_with(" 1\xe3\x80\n", read_block + 1), 101, 1},
        {"bad byte right after the boundary",
         line_ending_with(" 1\n", 100) + line_ending_with(" 1 \xff\n", read_block - 100 + 3), 101, 1},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_program(KESTREL_PATH, c.input);
        EXPECT_EQ(run.exit_status, c.exit_status) << c.name << ": " << run.standard_error;
        std::size_t lines = 0;
        std::size_t pos = 0;
        while ((pos = run.standard_output.find("input ", pos)) != std::string::npos) {
            ++lines;
            pos = run.standard_output.find('\n', pos);
        }
        EXPECT_EQ(lines, c.echoed_lines) << c.name;
        if (c.exit_status == 101) {
            EXPECT_NE(run.standard_error.find("line 2: invalid UTF-8"), std::string::npos) << run.standard_error;
        }
    }
}

TEST(Faults, ALineOfAHundredMegabytes) {
    // 25 million numbers on each side, of which only the last own number matches.
    std::string line = "Big:";
    line.reserve(std::size_t{105} << 20);
    for (int i = 0; i < 12'500'000; ++i) line += " 5 6";
    line += " |";
    for (int i = 0; i < 12'500'000; ++i) line += " 7 8";
    line += " 5";
    const ProgramRun run = run_program(KESTREL_PATH, line + "\n");
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_TRUE(run.standard_output == "input " + line + "\n" + banner(1) + report(1, 1, 1))
        << run.standard_output.size() << " bytes";
}

TEST(Faults, ALineLargerThanMemoryAllowsEndsWithOneLineAndAnAbort) {
    if (address_sanitizer || programs_are_emulated()) GTEST_SKIP() << "the address-space limit would not hold";
    // A 1 GiB line of NUL bytes (a hole in the file, so nothing is written)
    // with no line feed, under a limit of 256 MiB of address space: the
    // reader's buffer cannot grow to hold it. First in the deck, and after a
    // card.
    for (const std::string& before : {std::string{}, std::string{"A: 1 | 1\n"}}) {
        const int input_fd = temporary_file_with(before);
        ASSERT_EQ(::ftruncate(input_fd, (std::int64_t{1} << 30) + static_cast<std::int64_t>(before.size())), 0);
        for (const std::string& program : programs_under_test()) {
            SCOPED_TRACE(program_name(program) + (before.empty() ? ": the first line" : ": the second line"));
            ASSERT_EQ(::lseek(input_fd, 0, SEEK_SET), 0);
            ChildLimits limits;
            limits.address_space = std::size_t{256} << 20;
            Started started = start_reading_output(program, input_fd, limits);
            const ProgramRun run = finish(started);
            EXPECT_EQ(run.standard_output, before.empty() ? "" : echo_lines({"A: 1 | 1"}));
            EXPECT_EQ(run.standard_error,
                      program_name(program) + (before.empty() ? ": line 1" : ": line 2") + ": out of memory\n");
            EXPECT_EQ(run.signal, SIGABRT);
        }
        ::close(input_fd);
    }
}

// Stops `pid` where it is and, once it is stopped, continues it.
void interrupt_with_a_stop(int pid) {
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ASSERT_TRUE(wait_until_stopped(pid));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
}

// Standard output a Unix socket with a small buffer and a send time-out,
// which nobody reads for a while: a write blocks, and when the program is
// stopped and continued there, the write fails with EINTR. It must be
// written again, not end the run.
TEST(Faults, AWriteInterruptedByAStopIsWrittenAgain) {
    if (programs_are_emulated()) GTEST_SKIP() << "the kernel reports the emulator's system calls, not the program's";
    const std::string deck = deck_of(3000);
    const ProgramRun reference = run_program(KESTREL_PATH, deck);
    ASSERT_EQ(reference.exit_status, 0) << reference.standard_error;
    for (const std::string& program : programs_under_test()) {
        SCOPED_TRACE(program_name(program));
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const int buffer_size = 4096;
        const timeval send_time_out{30, 0};
        ASSERT_EQ(::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &buffer_size, sizeof buffer_size), 0);
        ASSERT_EQ(::setsockopt(ends[1], SOL_SOCKET, SO_SNDTIMEO, &send_time_out, sizeof send_time_out), 0);
        const int input_fd = temporary_file_with(deck);
        Started started = start_with_error_file(program, input_fd, ends[1]);
        ::close(input_fd);
        ::close(ends[1]);
        // The buffer fills and a write blocks; the stop comes there.
        ASSERT_TRUE(wait_until_blocked_in(started.pid, SYS_write)) << "the program never blocked in a write";
        interrupt_with_a_stop(started.pid);
        const std::string drained = read_all(ends[0]);
        ::close(ends[0]);
        const ProgramRun run = finish(started);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.standard_error, "");
        EXPECT_TRUE(drained == reference.standard_output)
            << drained.size() << " bytes instead of " << reference.standard_output.size();
    }
}

// Standard input a Unix socket with a receive time-out, on which nothing
// arrives for a while: the read blocks, and when the program is stopped and
// continued there, the read fails with EINTR. It must be read again, not end
// the run.
TEST(Faults, AReadInterruptedByAStopIsReadAgain) {
    if (programs_are_emulated()) GTEST_SKIP() << "the kernel reports the emulator's system calls, not the program's";
    for (const std::string& program : programs_under_test()) {
        SCOPED_TRACE(program_name(program));
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const timeval receive_time_out{30, 0};
        ASSERT_EQ(::setsockopt(ends[1], SOL_SOCKET, SO_RCVTIMEO, &receive_time_out, sizeof receive_time_out), 0);
        Started started = start_reading_output(program, ends[1]);
        ::close(ends[1]);
        ASSERT_TRUE(wait_until_blocked_in(started.pid, SYS_read)) << "the program never blocked in a read";
        interrupt_with_a_stop(started.pid);
        write_all(ends[0], "A: 1 | 1\n");
        ::close(ends[0]);
        const ProgramRun run = finish(started);
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_EQ(run.standard_error, "");
        EXPECT_EQ(run.standard_output, echo_lines({"A: 1 | 1"}) + banner(1) + report(1, 1, 1));
    }
}

// What a run on a deck streamed through a pipe showed: how it ended, how
// many lines it printed and the last of its output.
struct StreamedRun {
    ProgramRun run;
    std::uint64_t output_lines = 0;
    std::string tail;
};

// Runs kestrel under `limits` on `cards` cards generated as it reads them, in
// runs of ten cards: the tenth has no match, so the copies of a run never
// reach the next; the fifth has two.
StreamedRun run_on_streamed_deck(std::uint64_t cards, const ChildLimits& limits = {}) {
    // A write to a program that has gone fails, rather than end the test.
    std::signal(SIGPIPE, SIG_IGN);
    Pipe input = make_pipe();
    Started started = start_reading_output(KESTREL_PATH, input.read_end, limits);
    close_fd(input.read_end);
    std::thread writer([fd = input.write_end, cards] {
        std::string block;
        for (std::uint64_t card = 1; card <= cards; ++card) {
            block += card % 10 == 0 ? "C: 4 9 | 7 2 8\n" : card % 10 == 5 ? "C: 4 9 | 9 4 8\n" : "C: 4 9 | 9 2 8\n";
            if (block.size() > 60000 || card == cards) {
                // A program that has failed has closed its end: the rest is not written.
                if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
                block.clear();
            }
        }
        ::close(fd);
    });
    // Count the output lines and keep the tail, rather than all of it.
    StreamedRun streamed;
    char chunk[65536];
    while (true) {
        const ssize_t result = ::read(started.output, chunk, sizeof chunk);
        if (result <= 0) break;
        const std::string_view piece(chunk, static_cast<std::size_t>(result));
        for (const char byte : piece) streamed.output_lines += byte == '\n' ? 1 : 0;
        streamed.tail.append(piece);
        if (streamed.tail.size() > 4096) streamed.tail.erase(0, streamed.tail.size() - 4096);
    }
    writer.join();
    streamed.run = finish(started);
    return streamed;
}

// The banner and report of run_on_streamed_deck(cards), worked out the slow
// way, independently of the program.
std::string streamed_deck_ending(std::uint64_t cards) {
    std::uint64_t points = 0;
    std::vector<std::uint64_t> copies(cards + 2, 1);
    std::uint64_t total = 0;
    for (std::uint64_t card = 1; card <= cards; ++card) {
        const std::uint64_t matches = card % 10 == 0 ? 0 : card % 10 == 5 ? 2 : 1;
        points += matches == 0 ? 0 : matches == 2 ? 2 : 1;
        if (card < cards) {
            for (std::uint64_t step = 1; step <= matches; ++step) copies[card + step] += copies[card];
        }
        total += copies[card];
    }
    return banner(cards) + report(cards, points, total);
}

// The most address space a run holds before it reads anything, in bytes:
// kestrel on an empty pipe, looked at once it waits in its first read.
std::size_t address_space_before_reading() {
    Pipe input = make_pipe();
    Started started = start_reading_output(KESTREL_PATH, input.read_end);
    close_fd(input.read_end);
    const bool blocked = wait_until_blocked_in(started.pid, SYS_read);
    const long peak_kib = peak_address_space_kib(started.pid);
    close_fd(input.write_end);
    const ProgramRun run = finish(started);
    if (!blocked || peak_kib <= 0 || run.exit_status != 0) throw std::runtime_error("no peak of an empty run");
    return static_cast<std::size_t>(peak_kib) << 10;
}

// A run's memory does not grow with the deck: ten million cards run to the
// end with 4 MiB of address space more than a run holds before its first
// read, and peak at the memory of a thousand.
TEST(Faults, TenMillionCardsFromAStreamInTheMemoryOfAThousand) {
    constexpr std::uint64_t cards = 10'000'000;
    const bool memory_is_the_programs = !programs_are_emulated() && !address_sanitizer;
    ChildLimits limits;
    if (memory_is_the_programs) limits.address_space = address_space_before_reading() + (std::size_t{4} << 20);
    const StreamedRun streamed = run_on_streamed_deck(cards, limits);
    EXPECT_EQ(streamed.run.exit_status, 0) << streamed.run.standard_error;
    const std::string expected_tail = streamed_deck_ending(cards);
    EXPECT_EQ(streamed.output_lines, cards + 10);  // echo lines, then 3 banner and 7 report lines
    ASSERT_GE(streamed.tail.size(), expected_tail.size());
    EXPECT_EQ(streamed.tail.substr(streamed.tail.size() - expected_tail.size()), expected_tail);
    if (!memory_is_the_programs) {
        GTEST_SKIP() << "the ten million cards ran; their memory checks are left out, since under "
                     << (address_sanitizer ? "AddressSanitizer" : "an emulator")
                     << " the limit and the peak would not be the program's own";
    }
    const StreamedRun small = run_on_streamed_deck(1000);
    ASSERT_EQ(small.run.exit_status, 0) << small.run.standard_error;
    EXPECT_EQ(small.tail.substr(small.tail.size() - streamed_deck_ending(1000).size()), streamed_deck_ending(1000));
    EXPECT_LE(streamed.run.peak_memory_kib, small.run.peak_memory_kib + 1024)
        << "a deck of ten million cards peaked at " << streamed.run.peak_memory_kib << " KiB, one of a thousand at "
        << small.run.peak_memory_kib;
}

}  // namespace
}  // namespace tally::testing
