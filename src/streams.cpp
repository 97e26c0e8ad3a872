#include "streams.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "failure.hpp"
#include "vector_reading.hpp"

namespace tally {

namespace {

std::string error_text(int error) { return std::strerror(error); }

bool is_closed(int fd) { return ::fcntl(fd, F_GETFL) == -1 && errno == EBADF; }

// A non-blocking descriptor that is not ready is not an end or a failure:
// wait until it is, then try again. False if the wait itself failed.
bool wait_until_ready(int fd, short events) {
    pollfd request{fd, events, 0};
    while (::poll(&request, 1, -1) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace

void prepare_standard_streams() {
    std::signal(SIGPIPE, SIG_IGN);
    int null_fd = -1;
    for (int fd = 0; fd <= 2; ++fd) {
        if (!is_closed(fd)) continue;
        // open() takes the lowest free descriptor, which may be `fd` itself.
        if (null_fd < 0) null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd < 0) return;
        if (null_fd != fd) ::dup2(null_fd, fd);
    }
    if (null_fd > 2) ::close(null_fd);
}

namespace {

// A word for every 64 bytes of the buffer, and one for the block of `end`
// when that is the capacity.
void resize_bits(LineReader& reader) {
    const std::size_t size = (reader.capacity / 64 + 1) * sizeof(std::uint64_t);
    reader.line_feed_bits.reset(resized(reader.line_feed_bits.release(), size));
    reader.high_byte_blocks.reset(resized(reader.high_byte_blocks.release(), size));
}

// Sets the bit of `end`, which ends every search for a line feed. Its block
// is the last one scanned, or a new one when `end` starts a block.
void mark_end(LineReader& reader) {
    const std::size_t word = reader.end / 64;
    const std::uint64_t bit = std::uint64_t{1} << (reader.end % 64);
    if (bit == 1) {
        reader.line_feed_bits.get()[word] = bit;
        reader.high_byte_blocks.get()[word] = 0;
    } else {
        reader.line_feed_bits.get()[word] |= bit;
    }
}

// Describes the blocks of the bytes from `from` to `end` in the bit words.
void scan_bits(LineReader& reader, std::size_t from) {
    const std::size_t first = from / 64;
    const std::size_t blocks = (reader.end + 63) / 64 - first;
    if (blocks == 0) return;
    // The spare bytes from `end` to the end of its block are cleared, so that
    // they count as neither line feeds nor high bytes; the next read writes
    // over them.
    std::memset(reader.buffer.get() + reader.end, 0, blocks * 64 - (reader.end - first * 64));
    scan_blocks_vector(reader.buffer.get() + first * 64, blocks, reader.line_feed_bits.get() + first,
                       reader.high_byte_blocks.get() + first);
    mark_end(reader);
}

}  // namespace

LineReader open_line_reader(int fd, std::size_t initial_capacity) {
    LineReader reader;
    reader.fd = fd;
    reader.capacity = initial_capacity;
    reader.buffer.reset(resized<char>(nullptr, initial_capacity + vector_tail_padding));
    reader.by_blocks = active_reading == Reading::vector;
    if (reader.by_blocks) {
        resize_bits(reader);
        // The head room shares the first block with the first line, and only
        // "input " is ever written over it.
        std::memset(reader.buffer.get(), 0, line_head_room);
        // Nothing is read yet: the word of `end` holds its bit alone.
        reader.line_feed_bits.get()[reader.end / 64] = 0;
        reader.high_byte_blocks.get()[reader.end / 64] = 0;
        mark_end(reader);
    }
    return reader;
}

namespace {

// Makes room after `end` for at least one more read: moves the unreturned
// bytes to the front, behind the head room, and doubles the buffer when a
// line fills all of it.
void make_room(LineReader& reader) {
    if (reader.begin > line_head_room) {
        std::memmove(reader.buffer.get() + line_head_room, reader.buffer.get() + reader.begin,
                     reader.end - reader.begin);
        reader.end -= reader.begin - line_head_room;
        reader.begin = line_head_room;
    }
    if (reader.end < reader.capacity) return;
    const std::size_t capacity = reader.capacity * 2;
    reader.buffer.reset(resized(reader.buffer.release(), capacity + vector_tail_padding));
    reader.capacity = capacity;
    if (reader.by_blocks) resize_bits(reader);
}

// One read into the free space: whatever is there now, without waiting to
// fill the buffer, so that an interactive line is answered at once.
void read_more(LineReader& reader) {
    make_room(reader);
    // The bytes before `end` have been looked at already, where they were.
    const std::size_t new_bytes = reader.end;
    while (true) {
        const ssize_t result = ::read(reader.fd, reader.buffer.get() + reader.end, reader.capacity - reader.end);
        if (result > 0) {
            reader.end += static_cast<std::size_t>(result);
            if (reader.by_blocks) scan_bits(reader, new_bytes);
            return;
        }
        if (result == 0) {
            reader.exhausted = true;
            reader.buffer.get()[reader.end] = 0;
            return;
        }
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(reader.fd, POLLIN)) continue;
        fail("failed reading stdin: " + error_text(errno));
    }
}

std::string_view take(LineReader& reader, std::size_t length, bool ascii) {
    const std::string_view line{reader.buffer.get() + reader.begin, length};
    reader.begin += length;
    reader.line_is_ascii = ascii;
    return line;
}

}  // namespace

std::string_view read_line_with_reads(LineReader& reader) {
    // The bytes from `begin` on that hold no line feed.
    std::size_t scanned = 0;
    std::uint64_t high_bytes = reader.by_blocks ? 0 : 1;  // without the bits, nothing is known of ASCII
    while (true) {
        const std::size_t from = reader.begin + scanned;
        if (reader.by_blocks) {
            if (from < reader.end) {
                if (const std::size_t line_end = line_end_in_bits(reader, from, high_bytes)) {
                    return take(reader, line_end - reader.begin, high_bytes == 0);
                }
            }
        } else if (const void* line_feed = std::memchr(reader.buffer.get() + from, '\n', reader.end - from)) {
            const char* const line_start = reader.buffer.get() + reader.begin;
            return take(reader, static_cast<std::size_t>(static_cast<const char*>(line_feed) - line_start) + 1, false);
        }
        scanned = reader.end - reader.begin;
        if (reader.exhausted) return take(reader, scanned, high_bytes == 0);
        read_more(reader);
    }
}

namespace {

// Takes the result of a write of `bytes` to `fd`: drops the bytes written,
// and waits while a non-blocking descriptor is full. 0 to go on with what is
// left, or the error number of a failed write.
int after_write(int fd, std::string_view& bytes, ssize_t result) {
    if (result > 0) {
        // A short write: the rest is sent next.
        bytes.remove_prefix(static_cast<std::size_t>(result));
        return 0;
    }
    // A write that takes nothing would be repeated forever.
    if (result == 0) return EIO;
    if (errno == EINTR) return 0;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd, POLLOUT)) return 0;
    return errno;
}

}  // namespace

int write_fully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        if (const int error = after_write(fd, bytes, ::write(fd, bytes.data(), bytes.size()))) return error;
    }
    return 0;
}

LineWriter open_line_writer(int fd, std::string_view stream_name, std::size_t capacity) {
    LineWriter writer;
    writer.fd = fd;
    writer.stream_name = stream_name;
    // Not cleared: only bytes written into it are ever sent.
    writer.buffer = std::make_unique_for_overwrite<char[]>(capacity);
    writer.capacity = capacity;
    return writer;
}

namespace {

[[noreturn]] void fail_printing(const LineWriter& writer, int error) {
    fail("failed printing to " + std::string{writer.stream_name} + ": " + error_text(error));
}

void write_or_fail(const LineWriter& writer, std::string_view bytes) {
    if (const int error = write_fully(writer.fd, bytes)) fail_printing(writer, error);
}

}  // namespace

void write_pieces(LineWriter& writer, std::initializer_list<std::string_view> pieces) {
    std::size_t total = 0;
    for (const std::string_view piece : pieces) total += piece.size();
    // Output that fits the buffer is gathered there and sent with one write,
    // which costs the kernel less than a write per piece or a writev. Longer
    // output is sent piece by piece, so that a long line is never copied.
    if (total > writer.capacity) {
        for (const std::string_view piece : pieces) write_or_fail(writer, piece);
        return;
    }
    char* gathered = writer.buffer.get();
    for (const std::string_view piece : pieces) {
        if (piece.empty()) continue;
        std::memcpy(gathered, piece.data(), piece.size());
        gathered += piece.size();
    }
    write_or_fail(writer, {writer.buffer.get(), total});
}

void finish_write(const LineWriter& writer, std::string_view bytes, ssize_t written) {
    if (const int error = after_write(writer.fd, bytes, written)) fail_printing(writer, error);
    write_or_fail(writer, bytes);
}

void write_gathered_echo(LineWriter& writer, std::string_view trimmed) {
    write_pieces(writer, {echo_prefix, trimmed, "\n"});
}

}  // namespace tally
