#include "streams.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "failure.hpp"
#include "reading.hpp"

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

LineReader::LineReader(int fd, std::size_t initial_capacity)
    : fd_(fd), buffer_(resized<char>(nullptr, initial_capacity + LineIndex::spare_bytes)), capacity_(initial_capacity) {
    if (active_reading == Reading::vector) index_.emplace(capacity_);
}

// Makes room after the end for at least one more read: moves the bytes not
// yet returned to the front, and doubles the buffer when a line fills all of
// it.
void LineReader::make_room() {
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ < capacity_) return;
    capacity_ *= 2;
    buffer_.reset(resized(buffer_.release(), capacity_ + LineIndex::spare_bytes));
    if (index_) index_->grow(capacity_);
}

// One read into the free space: whatever is there now, without waiting to
// fill the buffer, so that an interactive line is answered at once.
void LineReader::read_more() {
    make_room();
    // The bytes before the end have been looked at already, where they are now.
    const std::size_t new_bytes = end_;
    while (true) {
        const ssize_t result = ::read(fd_, buffer_.get() + end_, capacity_ - end_);
        if (result > 0) {
            end_ += static_cast<std::size_t>(result);
            if (index_) index_->describe(buffer_.get(), new_bytes, end_);
            return;
        }
        if (result == 0) {
            // A read of zero bytes ends the input. The 0 after it ends a last
            // line without a line feed for the reading, as a line feed ends
            // every other line.
            exhausted_ = true;
            buffer_.get()[end_] = 0;
            return;
        }
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd_, POLLIN)) continue;
        fail("failed reading stdin: " + error_text(errno));
    }
}

InputLine LineReader::read_line_with_reads() {
    // The bytes from the start of the line on that hold no line feed.
    std::size_t scanned = 0;
    std::uint64_t high_bytes = index_ ? 0 : 1;  // without the index, nothing is known of ASCII
    while (true) {
        const std::size_t from = begin_ + scanned;
        if (index_) {
            if (from < end_) {
                if (const std::size_t line_end = index_->line_end(from, end_, high_bytes)) {
                    return take(line_end - begin_, high_bytes == 0);
                }
            }
        } else if (const void* line_feed = std::memchr(buffer_.get() + from, '\n', end_ - from)) {
            const char* const line_start = buffer_.get() + begin_;
            return take(static_cast<std::size_t>(static_cast<const char*>(line_feed) - line_start) + 1, false);
        }
        scanned = end_ - begin_;
        if (exhausted_) return take(scanned, high_bytes == 0);
        read_more();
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

LineWriter::LineWriter(int fd, std::string_view stream_name, std::size_t capacity)
    : fd_(fd),
      stream_name_(stream_name),
      capacity_(std::max(capacity, echo_prefix.size())),
      buffer_(resized<char>(nullptr, capacity_)) {
    std::memcpy(buffer_.get(), echo_prefix.data(), echo_prefix.size());
}

namespace {

[[noreturn]] void fail_printing(std::string_view stream_name, int error) {
    fail("failed printing to " + std::string{stream_name} + ": " + error_text(error));
}

}  // namespace

void LineWriter::write_text(std::string_view text) {
    if (const int error = write_fully(fd_, text)) fail_printing(stream_name_, error);
}

void LineWriter::grow(std::size_t size) {
    capacity_ = std::max(size, 2 * capacity_);
    buffer_.reset(resized(buffer_.release(), capacity_));
}

void LineWriter::finish_write(std::string_view bytes, ssize_t written) const {
    if (const int error = after_write(fd_, bytes, written)) fail_printing(stream_name_, error);
    if (const int error = write_fully(fd_, bytes)) fail_printing(stream_name_, error);
}

}  // namespace tally
