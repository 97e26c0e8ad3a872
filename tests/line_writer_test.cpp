// The line writer: echo lines of every size around the capacities its buffer
// grows through, and whole writes of everything and of nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "descriptors.hpp"
#include "line_writer.hpp"
#include "support/run_program.hpp"

namespace tally {
namespace {

// Echo lines whose "input ", text and line feed come to a few bytes either
// side of each capacity the writer's buffer passes through, in growing order,
// so that each grows it: every byte arrives, and (under AddressSanitizer) none
// is written past the buffer.
TEST(LineWriter, EchoLinesAroundEveryCapacityTheBufferGrowsThrough) {
    const int fd = testing::temporary_file_with("");
    std::string expected;
    {
        LineWriter writer{fd, "stdout"};
        std::string text;
        for (std::size_t capacity = LineWriter::first_capacity; capacity <= 8 * LineWriter::first_capacity;
             capacity *= 2) {
            for (std::size_t size = capacity - 9; size <= capacity + 9; ++size) {
                const std::size_t text_size = size - std::string_view{"input \n"}.size();
                text.assign(text_size, 'x');
                text.back() = 'y';
                writer.write_echo(text);
                expected += "input " + text + "\n";
            }
        }
        writer.write_echo("short");
        expected += "input short\n";
    }
    const std::string written = testing::file_content(fd);
    ::close(fd);
    EXPECT_TRUE(written == expected) << written.size() << " bytes written instead of " << expected.size();
}

// No bytes are written by no write at all: a write of nothing, which takes
// nothing, must not be taken for a write that failed to make progress.
TEST(WriteFully, WritesEverythingAndNothingAlike) {
    const int fd = testing::temporary_file_with("");
    EXPECT_EQ(write_fully(fd, ""), 0);
    EXPECT_EQ(write_fully(fd, "abc"), 0);
    EXPECT_EQ(::lseek(fd, 0, SEEK_END), 3);
    ::close(fd);
    EXPECT_EQ(write_fully(fd, "abc"), EBADF);
}

}  // namespace
}  // namespace tally
