// The platform layer: valid standard streams, a line reader over standard
// input and a line writer over standard output that holds nothing back.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "memory.hpp"

namespace tally {

// Ignores the broken-pipe signal, so that a reader who goes away shows up as
// a failed write, and opens any closed standard stream on the null device.
void prepare_standard_streams();

// Bytes kept in front of the first byte a reader returns, so that "input "
// can be written in front of any line in place.
inline constexpr std::size_t line_head_room = 8;

struct LineReader {
    int fd = 0;
    // From malloc, so that a long line grows it with realloc: large blocks
    // are moved by remapping their pages, not by copying them. Past its
    // capacity lie `vector_tail_padding` spare bytes: for the line scan, and
    // for the 0 put after the input when it ends, which may fill the buffer.
    std::unique_ptr<char, FreeBuffer> buffer;
    std::size_t capacity = 0;
    std::size_t begin = line_head_room;  // start of the unreturned bytes
    std::size_t end = line_head_room;    // end of the bytes read so far
    // With the vector code, the bytes read are described a word per block of
    // 64: bit i of `line_feed_bits` word w tells whether byte 64 w + i is a
    // line feed, and `high_byte_blocks` word w is not 0 if the block holds a
    // byte of 0x80 or above. Right for the blocks of the bytes from `begin`
    // to `end`, with the bytes past `end` taken as 0, except that the bit of
    // `end` itself is set, as if a line feed were there.
    bool by_blocks = false;
    std::unique_ptr<std::uint64_t, FreeBuffer> line_feed_bits;
    std::unique_ptr<std::uint64_t, FreeBuffer> high_byte_blocks;
    // A read has returned 0. The byte after the last one read is then set to
    // 0, so that a last line without a line feed is followed by a byte that
    // is not a digit, as every other line is by its line feed.
    bool exhausted = false;
    bool line_is_ascii = false;  // the line returned last is known to be all ASCII
};

LineReader open_line_reader(int fd, std::size_t initial_capacity = std::size_t{1} << 20);

// With the bits: one past the first line feed from `from` (at most `end`) on
// among the bytes read, or 0 if they hold none. The words of the blocks
// looked at are OR-ed into `high_bytes_seen`, so that it stays 0 only if they
// are all ASCII (a line that shares a block with one that is not may not be
// known to be ASCII).
inline std::size_t line_end_in_bits(const LineReader& reader, std::size_t from, std::uint64_t& high_bytes_seen) {
    const std::uint64_t* const line_feed_bits = reader.line_feed_bits.get();
    const std::uint64_t* const high_byte_blocks = reader.high_byte_blocks.get();
    std::size_t word = from / 64;
    std::uint64_t line_feeds = line_feed_bits[word] & (~std::uint64_t{0} << (from % 64));
    high_bytes_seen |= high_byte_blocks[word];
    // The bit of `end` is always set, so the search stops there.
    while (line_feeds == 0) {
        ++word;
        line_feeds = line_feed_bits[word];
        high_bytes_seen |= high_byte_blocks[word];
    }
    const std::size_t line_feed = word * 64 + static_cast<std::size_t>(__builtin_ctzll(line_feeds));
    return line_feed < reader.end ? line_feed + 1 : 0;
}

// read_line for the lines that do not end in the bytes read already, and for
// a reader without the bits.
std::string_view read_line_with_reads(LineReader& reader);

// The next line, line feed included; the last line of the input may lack one.
// Empty once the input is exhausted. The view is valid until the next call,
// and `line_head_room` bytes before it belong to the reader. A failed read
// ends the run.
inline std::string_view read_line(LineReader& reader) {
    if (reader.by_blocks) {
        std::uint64_t high_bytes = 0;
        if (const std::size_t line_end = line_end_in_bits(reader, reader.begin, high_bytes)) {
            const std::string_view line{reader.buffer.get() + reader.begin, line_end - reader.begin};
            reader.begin = line_end;
            reader.line_is_ascii = high_bytes == 0;
            return line;
        }
    }
    return read_line_with_reads(reader);
}

// Writes all of `bytes` to `fd`, waiting while a non-blocking descriptor is
// full and finishing short writes. Returns 0, or the error number of the
// write that failed.
int write_fully(int fd, std::string_view bytes);

// A writer of whole lines: each call goes out at once, with nothing held
// back between calls.
struct LineWriter {
    int fd = 1;
    std::string_view stream_name;  // for diagnostics: "stdout"
    // Where the pieces of one call are gathered, so that they go out in one
    // write.
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
};

LineWriter open_line_writer(int fd, std::string_view stream_name, std::size_t capacity = std::size_t{1} << 16);

// Writes the concatenation of `pieces` completely, as write_fully does. A
// failed write ends the run with "failed printing to <stream name>: " and the
// error text.
void write_pieces(LineWriter& writer, std::initializer_list<std::string_view> pieces);

// The rest of a write of `bytes` whose first write returned `written`: a
// short write is finished, and a failed one handled as write_pieces does.
void finish_write(const LineWriter& writer, std::string_view bytes, ssize_t written);

// What the echo of a line starts with.
inline constexpr std::string_view echo_prefix = "input ";

// The echo of a line whose trimmed text is empty or runs to the line's end,
// gathered into the writer's buffer.
void write_gathered_echo(LineWriter& writer, std::string_view trimmed);

// Writes the echo of `line`, the reader's last line: "input ", `trimmed`
// (which lies in it) and a line feed, with one write. The echo is written in
// place where it can be: over the bytes before the trimmed text, which the
// reader has returned already, and over the first byte after it, which is
// still this line's white space. The reader's later lines are never touched.
inline void write_echo(LineWriter& writer, LineReader& reader, std::string_view line, std::string_view trimmed) {
    constexpr std::string_view prefix = echo_prefix;
    static_assert(prefix.size() <= line_head_room);
    // Trimmed text that reaches the end of the line (the last line without a
    // line feed) has no byte of its own after it, and an empty one may point
    // past its line: those are gathered.
    if (trimmed.empty() || trimmed.data() + trimmed.size() == line.data() + line.size()) {
        write_gathered_echo(writer, trimmed);
        return;
    }
    char* const echo = reader.buffer.get() + (trimmed.data() - reader.buffer.get()) - prefix.size();
    std::memcpy(echo, prefix.data(), prefix.size());
    echo[prefix.size() + trimmed.size()] = '\n';
    const std::size_t size = prefix.size() + trimmed.size() + 1;
    const ssize_t written = ::write(writer.fd, echo, size);
    if (written != static_cast<ssize_t>(size)) finish_write(writer, {echo, size}, written);
}

}  // namespace tally
