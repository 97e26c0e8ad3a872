// The platform layer: valid standard streams, a line reader over standard
// input and a line writer over standard output that holds nothing back.
#pragma once

#include <cstddef>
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
    // capacity lie `vector_tail_padding` spare bytes for the line scan.
    std::unique_ptr<char, FreeBuffer> buffer;
    std::size_t capacity = 0;
    std::size_t begin = line_head_room;  // start of the unreturned bytes
    std::size_t end = line_head_room;    // end of the bytes read so far
    std::size_t scanned = 0;             // bytes from `begin` known to hold no line feed
    bool scanned_ascii = true;           // and known to be ASCII
    bool exhausted = false;              // a read has returned 0
    bool line_is_ascii = false;          // the line returned last is all ASCII (false if not known)
};

LineReader open_line_reader(int fd, std::size_t initial_capacity = std::size_t{1} << 20);

// The next line, line feed included; the last line of the input may lack one.
// Empty once the input is exhausted. The view is valid until the next call,
// and `line_head_room` bytes before it belong to the reader. A failed read
// ends the run.
std::string_view read_line(LineReader& reader);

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

// Writes the echo of `line`, the reader's last line: "input ", `trimmed`
// (which lies in it) and a line feed, with one write. The echo is written in
// place where it can be: over the bytes before the trimmed text, which the
// reader has returned already, and over the first byte after it, which is
// still this line's white space. The reader's later lines are never touched.
void write_echo(LineWriter& writer, LineReader& reader, std::string_view line, std::string_view trimmed);

}  // namespace tally
