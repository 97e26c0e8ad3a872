#include "streams.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "failure.hpp"

namespace tally {

namespace {

std::string error_text(int error) { return std::strerror(error); }

bool is_closed(int fd) { return ::fcntl(fd, F_GETFL) == -1 && errno == EBADF; }

// A non-blocking descriptor that is not ready is not an end or a failure:
// wait until it is, then try again.
void wait_until_ready(int fd, short events) {
    pollfd request{fd, events, 0};
    while (::poll(&request, 1, -1) < 0 && errno == EINTR) {
    }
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

void FreeBuffer::operator()(char* buffer) const { std::free(buffer); }

namespace {

// Running out of memory is not one of the run's checked failures: it ends
// the process the way any other allocation failure does.
char* resized(char* buffer, std::size_t capacity) {
    void* const grown = std::realloc(buffer, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    return static_cast<char*>(grown);
}

}  // namespace

LineReader open_line_reader(int fd, std::size_t initial_capacity) {
    LineReader reader;
    reader.fd = fd;
    reader.capacity = initial_capacity;
    reader.buffer.reset(resized(nullptr, initial_capacity));
    return reader;
}

namespace {

// Makes room after `end` for at least one more read: moves the unreturned
// bytes to the front, and doubles the buffer when a line fills all of it.
void make_room(LineReader& reader) {
    if (reader.begin > 0) {
        std::memmove(reader.buffer.get(), reader.buffer.get() + reader.begin, reader.end - reader.begin);
        reader.end -= reader.begin;
        reader.begin = 0;
    }
    if (reader.end < reader.capacity) return;
    const std::size_t capacity = reader.capacity * 2;
    reader.buffer.reset(resized(reader.buffer.release(), capacity));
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
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait_until_ready(reader.fd, POLLIN);
            continue;
        }
        fail("failed reading stdin: " + error_text(errno));
    }
}

std::string_view take(LineReader& reader, std::size_t length) {
    const std::string_view line{reader.buffer.get() + reader.begin, length};
    reader.begin += length;
    reader.scanned = 0;
    return line;
}

}  // namespace

std::string_view read_line(LineReader& reader) {
    while (true) {
        const char* start = reader.buffer.get() + reader.begin;
        const std::size_t available = reader.end - reader.begin;
        const void* line_feed = std::memchr(start + reader.scanned, '\n', available - reader.scanned);
        if (line_feed != nullptr) return take(reader, static_cast<const char*>(line_feed) - start + 1);
        reader.scanned = available;
        if (reader.exhausted) return take(reader, available);
        read_more(reader);
    }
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

// Writes `vectors` completely, waiting while a non-blocking descriptor is
// full and finishing short writes.
void write_vectors(const LineWriter& writer, iovec* vectors, std::size_t count) {
    std::size_t next = 0;
    while (next < count) {
        // One piece goes out with write, which costs the kernel less than writev.
        const ssize_t result = count - next == 1 ? ::write(writer.fd, vectors[next].iov_base, vectors[next].iov_len)
                                                 : ::writev(writer.fd, vectors + next, static_cast<int>(count - next));
        if (result < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                wait_until_ready(writer.fd, POLLOUT);
                continue;
            }
            fail("failed printing to " + std::string{writer.stream_name} + ": " + error_text(errno));
        }
        // A short write: skip what went out and send the rest.
        auto written = static_cast<std::size_t>(result);
        while (next < count && written >= vectors[next].iov_len) written -= vectors[next++].iov_len;
        if (next < count) {
            vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + written;
            vectors[next].iov_len -= written;
        }
    }
}

}  // namespace

void write_pieces(LineWriter& writer, std::initializer_list<std::string_view> pieces) {
    std::size_t total = 0;
    for (const std::string_view piece : pieces) total += piece.size();
    // Output that fits the buffer is gathered there and sent as one piece;
    // longer output is sent as it is, so that a long line is never copied.
    if (total <= writer.capacity) {
        char* gathered = writer.buffer.get();
        for (const std::string_view piece : pieces) {
            if (piece.empty()) continue;
            std::memcpy(gathered, piece.data(), piece.size());
            gathered += piece.size();
        }
        iovec whole{writer.buffer.get(), total};
        write_vectors(writer, &whole, total == 0 ? 0 : 1);
        return;
    }
    std::array<iovec, 4> vectors{};
    std::size_t count = 0;
    for (const std::string_view piece : pieces) {
        if (!piece.empty()) vectors.at(count++) = iovec{const_cast<char*>(piece.data()), piece.size()};
    }
    write_vectors(writer, vectors.data(), count);
}

}  // namespace tally
