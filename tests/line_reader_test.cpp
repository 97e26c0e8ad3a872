// The line reader: lines as they are in the input, across its buffer's
// growth and moves, and what it says about a line being ASCII; its buffer
// and index after every change.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string_view>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "descriptors.hpp"
#include "digits.hpp"
#include "reading_choice.hpp"
#include "line_reader.hpp"
#include "text.hpp"
#include "support/readings.hpp"
#include "support/run_program.hpp"

namespace tally {
namespace {

bool all_ascii(const std::string& text) {
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80) return false;
    }
    return true;
}

// Lines of every length from 0 to 100, each once all ASCII and once with a
// high byte at each offset (0xC3 and 0xA9 after it, or 0x80, the lowest, by
// itself), so that the high byte falls at every place against the reader's
// blocks; the next line begins right after each line feed, in the same block.
// A line with a high byte must never be called ASCII (it would skip the UTF-8
// check). With a fast reading, a line is known to be ASCII when its blocks
// are, so in input that is all ASCII every line must be.
TEST(LineReader, GivesEveryLineAndNeverCallsOneWithAHighByteAscii) {
    std::vector<std::string> mixed;
    std::vector<std::string> ascii;
    for (std::size_t length = 0; length <= 100; ++length) {
        ascii.push_back(std::string(length, 'a') + "\n");
        mixed.push_back(ascii.back());
        for (std::size_t offset = 0; offset + 1 < length; offset += 7) {
            std::string line(length, 'b');
            // Two bytes of a character, or the lowest high byte alone.
            line[offset] = offset % 2 == 0 ? '\xc3' : '\x80';
            if (offset % 2 == 0) line[offset + 1] = '\xa9';
            mixed.push_back(line + "\n");
        }
    }
    mixed.push_back("\xc3\xa9 no line feed at the end");
    ascii.push_back("no line feed at the end");

    for (const Reading reading : testing::available_readings()) {
        for (const std::vector<std::string>* lines : {&mixed, &ascii}) {
            std::string content;
            for (const std::string& line : *lines) content += line;
            // A small buffer, so that it moves its lines to the front and grows.
            for (const std::size_t capacity : {std::size_t{64}, std::size_t{1} << 20}) {
                const int fd = testing::temporary_file_with(content);
                LineReader reader{fd, "stdin", reading, capacity};
                for (const std::string& expected : *lines) {
                    const InputLine line = reader.read_line();
                    ASSERT_EQ(line.bytes(), expected) << capacity;
                    if (!all_ascii(expected)) {
                        EXPECT_FALSE(line.known_ascii()) << ::testing::PrintToString(expected);
                    }
                    if (lines == &ascii && reading != Reading::plain) {
                        EXPECT_TRUE(line.known_ascii()) << ::testing::PrintToString(expected);
                    }
                }
                EXPECT_TRUE(reader.read_line().empty());
                ::close(fd);
            }
        }
    }
}

// Adds `text` to `buffer` as reads would, growing it where it is full.
void add_as_read(LineBuffer& buffer, std::string_view text) {
    while (!text.empty()) {
        if (buffer.free_size() == 0) buffer.grow();
        const std::size_t count = std::min(text.size(), buffer.free_size());
        std::memcpy(buffer.free_space(), text.data(), count);
        buffer.add(count);
        text.remove_prefix(count);
    }
}

// Holds `buffer`, which should hold `expected`, to what it says of its bytes:
// its index's words describe every byte of the data, and no byte past it in
// the last block, and the end's bit is set; the line found from every
// position ends at the next line feed, and is never called ASCII if it is not.
void expect_described(const LineBuffer& buffer, const std::string& expected) {
    ASSERT_EQ(std::string_view(buffer.data(), buffer.size()), expected);
    if (buffer.has_index()) {
        for (std::size_t block = 0; block <= expected.size() / LineBuffer::block_size; ++block) {
            std::uint64_t line_feeds = 0, high_bytes = 0;
            for (std::size_t bit = 0; bit < LineBuffer::block_size; ++bit) {
                const std::size_t at = block * LineBuffer::block_size + bit;
                if (at > expected.size()) break;
                const bool end = at == expected.size();
                line_feeds |= std::uint64_t{end || expected[at] == '\n'} << bit;
                high_bytes |= std::uint64_t{!end && static_cast<unsigned char>(expected[at]) >= 0x80} << bit;
            }
            EXPECT_EQ(buffer.line_feed_word(block), line_feeds) << "block " << block << " of " << expected.size();
            EXPECT_EQ(buffer.high_byte_word(block), high_bytes) << "block " << block << " of " << expected.size();
        }
    }
    for (std::size_t from = 0; from <= expected.size(); ++from) {
        const std::size_t line_feed = expected.find('\n', from);
        const std::optional<LineBuffer::FoundLine> line = buffer.find_line_at_front(from);
        ASSERT_EQ(line.has_value(), line_feed != std::string::npos) << from;
        if (!line) continue;
        EXPECT_EQ(line->end, line_feed + 1) << from;
        if (line->ascii) {
            EXPECT_TRUE(all_ascii(expected.substr(0, line->end))) << from;
        }
    }
}

// The buffer and its index through every change a reader makes: data added
// in pieces that end inside blocks, growth, moves of some bytes and of none.
TEST(LineBuffer, DescribesEveryByteItHoldsAfterEveryChange) {
    std::string text;
    for (std::size_t i = 0; i < 300; ++i) text += i % 11 == 0 ? '\n' : i % 17 == 0 ? '\xc3' : 'a';
    for (const Reading reading : testing::available_readings()) {
        LineBuffer buffer{100, reading};
        std::string expected;
        expect_described(buffer, expected);
        for (const std::size_t piece : {1, 37, 64, 150}) {
            add_as_read(buffer, text.substr(0, piece));
            expected += text.substr(0, piece);
            expect_described(buffer, expected);
        }
        for (const std::size_t drop : {0, 5, 64, 100}) {
            buffer.drop_before(drop);
            expected.erase(0, drop);
            expect_described(buffer, expected);
        }
        buffer.drop_before(buffer.size());
        expect_described(buffer, "");
        add_as_read(buffer, "b\n");
        expect_described(buffer, "b\n");
    }
}

// A line that grows the buffer and ends in its last block, or fills it: the
// index reads that block whole, and the 0 after the input goes past the
// data, both in the padding, which every growth keeps (AddressSanitizer
// sees a byte read or written past it).
TEST(LineReader, ALineThatGrowsTheBufferEndsInItsPadding) {
    for (const Reading reading : testing::available_readings()) {
        for (const std::size_t capacity : {std::size_t{64}, std::size_t{100}}) {
            for (const std::size_t length : {2 * capacity - 1, 2 * capacity, 4 * capacity - 3}) {
                for (const bool line_feed : {true, false}) {
                    const std::string line = std::string(length - (line_feed ? 1 : 0), 'a') + (line_feed ? "\n" : "");
                    const int fd = testing::temporary_file_with(line);
                    LineReader reader{fd, "stdin", reading, capacity};
                    EXPECT_EQ(reader.read_line().bytes(), line) << capacity << " " << length;
                    EXPECT_TRUE(reader.read_line().empty());
                    ::close(fd);
                }
            }
        }
    }
}

// A card line is read up to the byte after it, which must not be a digit. A
// last line without a line feed is moved to the front of the buffer when the
// reader looks for more, and behind it lie the digits of the line before; the
// reader's 0 after its input must hide them, and "5" must not be read as "57".
TEST(LineReader, PutsAZeroAfterTheLastLineWhereDigitsWere) {
    const std::string last = "B: 5 | 5";
    const std::string first = "A: 1 |" + std::string(40, '7') + "\n";
    for (const Reading reading : testing::available_readings()) {
        const int fd = testing::temporary_file_with(first + last);
        LineReader reader{fd, "stdin", reading, 1024};
        ASSERT_EQ(reader.read_line().bytes(), first);
        const InputLine line = reader.read_line();
        ASSERT_EQ(line.bytes(), last);
        EXPECT_EQ(line.bytes().data()[line.bytes().size()], '\0');
        EXPECT_EQ(testing::match_count(line.trimmed(), reading), 1U);
        ::close(fd);
    }
}

// With a reading that keeps the index, the bytes past the data in the last
// block count as 0: the bytes of a line that was moved away, left behind it,
// must not make the next line look as if it were not ASCII.
TEST(LineReader, BytesLeftBehindAMovedLineDoNotCount) {
    // The first line fills the buffer's first block to its end, so that the
    // second is read into that block alone, over the first's bytes.
    const std::string first = std::string(61, 'a') + "\xc3\xa9\n";
    if (testing::available_readings().size() == 1)
        GTEST_SKIP() << "only the plain reading runs here, without the index";
    for (const Reading reading : testing::available_readings()) {
        if (reading == Reading::plain) continue;
        const int fd = testing::temporary_file_with(first + "b\n");
        LineReader reader{fd, "stdin", reading, 64};
        ASSERT_EQ(reader.read_line().bytes(), first);
        const InputLine second = reader.read_line();
        ASSERT_EQ(second.bytes(), "b\n");
        EXPECT_TRUE(second.known_ascii()) << testing::name_of(reading);
        ::close(fd);
    }
}

// The reading takes the byte after a trimmed line as the end of its last
// number: whatever the line, and whatever line follows it, that byte must
// not be a digit. Lines of white space only, and lines that end in a digit,
// each followed by lines that start with one.
TEST(LineReader, NoTrimmedLineIsFollowedByADigit) {
    const std::vector<std::string> lines = {"1: 2 | 3\n",  "   \n",        "\n", "4 \t\r\n", "\xe3\x80\x80\n",
                                            "5\xc2\xa0\n", "6: 7 | 8  \n", "9",  ""};
    std::string content;
    for (const std::string& line : lines) content += line;
    for (const Reading reading : testing::available_readings()) {
        const int fd = testing::temporary_file_with(content);
        LineReader reader{fd, "stdin", reading, 64};
        for (const std::string& expected : lines) {
            if (expected.empty()) continue;
            const InputLine line = reader.read_line();
            ASSERT_EQ(line.bytes(), expected);
            const std::string_view text = line.trimmed().view();
            EXPECT_GT(digit_value(text.data()[text.size()]), 9U) << ::testing::PrintToString(expected);
        }
        EXPECT_TRUE(reader.read_line().empty());
        ::close(fd);
    }
}

// A line whose only high byte came in the first of two reads: the reader is
// waited for, blocked in its second read, before the rest of the line is
// written, so the
// line is found in what the second read brought, and must not be called
// ASCII by that part alone.
TEST(LineReader, ALineFoundOverTwoReadsIsNotASCIIByItsLastPart) {
    if (testing::programs_are_emulated()) GTEST_SKIP() << "the kernel reports the emulator's system calls";
    const std::string first = "c\xc3\xa9" + std::string(70, 'a');
    const std::string rest = std::string(60, 'b') + "\n";
    for (const Reading reading : testing::available_readings()) {
        int pipe_ends[2];
        ASSERT_EQ(::pipe(pipe_ends), 0);
        LineReader reader{pipe_ends[0], "stdin", reading, 256};
        ASSERT_EQ(::write(pipe_ends[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
        std::atomic<pid_t> reader_thread{0};
        std::string bytes;
        bool known_ascii = true;
        std::thread reading_thread([&] {
            reader_thread.store(static_cast<pid_t>(::syscall(SYS_gettid)));
            const InputLine line = reader.read_line();
            bytes = line.bytes();
            known_ascii = line.known_ascii();
        });
        while (reader_thread.load() == 0) std::this_thread::yield();
        const bool blocked = testing::wait_until_blocked_in(reader_thread.load(), SYS_read);
        ASSERT_EQ(::write(pipe_ends[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
        reading_thread.join();
        ASSERT_TRUE(blocked) << "the reader did not wait in a second read";
        EXPECT_EQ(bytes, first + rest);
        EXPECT_FALSE(known_ascii);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
    }
}

// Data that arrives in pieces of every size, so that a read ends inside a
// block of 64 bytes and the next one completes it: the line feeds and high
// bytes of the block's new part must be found, and nothing of the old part
// lost. The pieces are written to a pipe only as the reader needs them, so
// every read ends where a piece ends.
TEST(LineReader, FindsLinesInDataThatArrivesInPieces) {
    std::vector<std::string> lines;
    for (std::size_t length = 1; length <= 150; length += 7) {
        lines.push_back(std::string(length - 1, 'a') + "\n");
        std::string line(length, 'c');
        line[length / 2] = '\xc3';
        lines.push_back(line + "\xa9\n");
    }
    lines.push_back("\n");
    lines.push_back("the last line \xc3\xa9");
    std::string content;
    std::vector<std::size_t> line_ends;
    for (const std::string& line : lines) {
        content += line;
        line_ends.push_back(content.size());
    }

    for (const Reading reading : testing::available_readings()) {
        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{5}, std::size_t{63}, std::size_t{65}, std::size_t{100}}) {
            int pipe_ends[2];
            ASSERT_EQ(::pipe(pipe_ends), 0);
            LineReader reader{pipe_ends[0], "stdin", reading, 256};
            std::size_t written = 0;
            for (std::size_t index = 0; index < lines.size(); ++index) {
                // The whole line must be there, and after the last one the end of the input.
                while (written < line_ends[index]) {
                    const std::size_t size = std::min(piece, content.size() - written);
                    ASSERT_EQ(::write(pipe_ends[1], content.data() + written, size), static_cast<ssize_t>(size));
                    written += size;
                }
                if (index + 1 == lines.size()) ::close(pipe_ends[1]);
                const InputLine line = reader.read_line();
                ASSERT_EQ(line.bytes(), lines[index]) << "pieces of " << piece;
                if (!all_ascii(lines[index])) {
                    EXPECT_FALSE(line.known_ascii()) << ::testing::PrintToString(lines[index]);
                }
            }
            EXPECT_TRUE(reader.read_line().empty());
            ::close(pipe_ends[0]);
        }
    }
}

}  // namespace
}  // namespace tally
