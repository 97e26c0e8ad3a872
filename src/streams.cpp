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

LineReader open_line_reader(int fd, std::size_t initial_capacity) {
    LineReader reader;
    reader.fd = fd;
    reader.capacity = initial_capacity;
    reader.buffer.reset(resized<char>(nullptr, initial_capacity + vector_tail_padding));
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
}

// One read into the free space: whatever is there now, without waiting to
// fill the buffer, so that an interactive line is answered at once.
void read_more(LineReader& reader) {
    make_room(reader);
    while (true) {
        const ssize_t result = ::read(reader.fd, reader.buffer.get() + reader.end, reader.capacity - reader.end);
        if (result > 0) {
            reader.end += static_cast<std::size_t>(result);
            return;
        }
        if (result == 0) {
            reader.exhausted = true;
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
    reader.scanned = 0;
    reader.scanned_ascii = true;
    reader.line_is_ascii = ascii;
    return line;
}

}  // namespace

std::string_view read_line(LineReader& reader) {
    while (true) {
        const char* start = reader.buffer.get() + reader.begin;
        const std::size_t available = reader.end - reader.begin;
        if (active_reading == Reading::vector) {
            const LineFeedScan scan = find_line_feed_vector(start + reader.scanned, available - reader.scanned);
            if (scan.found) return take(reader, reader.scanned + scan.offset + 1, reader.scanned_ascii && scan.ascii);
            reader.scanned_ascii = reader.scanned_ascii && scan.ascii;
        } else {
            const void* line_feed = std::memchr(start + reader.scanned, '\n', available - reader.scanned);
            if (line_feed != nullptr) return take(reader, static_cast<const char*>(line_feed) - start + 1, false);
            reader.scanned_ascii = false;
        }
        reader.scanned = available;
        if (reader.exhausted) return take(reader, available, reader.scanned_ascii);
        read_more(reader);
    }
}

int write_fully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t result = ::write(fd, bytes.data(), bytes.size());
        if (result > 0) {
            // A short write: send the rest.
            bytes.remove_prefix(static_cast<std::size_t>(result));
            continue;
        }
        // A write that takes nothing would be repeated forever.
        if (result == 0) return EIO;
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd, POLLOUT)) continue;
        return errno;
    }
    return 0;
}

LineWriter open_line_writer(int fd, std::string_view stream_name, std::size_t capacity) {
    LineWriter writer;
    writer.fd = fd;
    writer.stream_name = stream_name;
    writer.buffer = std::make_unique<char[]>(capacity);
    writer.capacity = capacity;
    return writer;
}

namespace {

void write_or_fail(const LineWriter& writer, std::string_view bytes) {
    if (const int error = write_fully(writer.fd, bytes)) {
        fail("failed printing to " + std::string{writer.stream_name} + ": " + error_text(error));
    }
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

void write_echo(LineWriter& writer, LineReader& reader, std::string_view line, std::string_view trimmed) {
    static constexpr std::string_view prefix = "input ";
    static_assert(prefix.size() <= line_head_room);
    // Trimmed text that reaches the end of the line (the last line without a
    // line feed) has no byte of its own after it, and an empty one may point
    // past its line: those are gathered.
    if (trimmed.empty() || trimmed.data() + trimmed.size() == line.data() + line.size()) {
        write_pieces(writer, {prefix, trimmed, "\n"});
        return;
    }
    char* const echo = reader.buffer.get() + (trimmed.data() - reader.buffer.get()) - prefix.size();
    std::memcpy(echo, prefix.data(), prefix.size());
    echo[prefix.size() + trimmed.size()] = '\n';
    write_or_fail(writer, {echo, prefix.size() + trimmed.size() + 1});
}

}  // namespace tally
