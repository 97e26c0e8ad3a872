#include "streams.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "descriptors.hpp"
#include "failure.hpp"

namespace tally {

namespace {

std::string error_text(int error) { return std::strerror(error); }

bool is_closed(int fd) { return ::fcntl(fd, F_GETFL) == -1 && errno == EBADF; }

// How long before the hard processor-time limit the run is told of it.
constexpr long cpu_limit_warning_nanoseconds = 100'000'000;

// At the hard processor-time limit the kernel sends SIGKILL, which cannot be
// caught, and where the soft limit is as high (`ulimit -t` sets both) no
// SIGXCPU comes first. So where the hard limit is finite, a timer of the
// process's processor time sends SIGXCPU a tenth of a second before it. A
// run without a limit pays for getrlimit alone.
void warn_before_the_hard_cpu_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_CPU, &limit) != 0 || limit.rlim_max == RLIM_INFINITY) return;
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGXCPU;
    timer_t timer{};
    if (::timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &timer) != 0) return;
    // The processor time the process has used since it started counts too:
    // the timer is set for a time of the process's clock, not from now. A
    // time of 0 would disarm it.
    const long long limit_nanoseconds = static_cast<long long>(limit.rlim_max) * 1'000'000'000;
    const long long warning = std::max(limit_nanoseconds - cpu_limit_warning_nanoseconds, 1LL);
    itimerspec at{};
    at.it_value.tv_sec = static_cast<time_t>(warning / 1'000'000'000);
    at.it_value.tv_nsec = static_cast<long>(warning % 1'000'000'000);
    ::timer_settime(timer, TIMER_ABSTIME, &at, nullptr);
}

}  // namespace

void prepare_standard_streams() {
    // A write to a pipe whose reader has gone, or past the file-size limit,
    // raises a signal that would end the run without a word; ignored, the
    // write fails (EPIPE, EFBIG) and is reported like any other failed write.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    // The processor-time limit cannot be turned into a failed call: its
    // signal is reported where it arrives.
    std::signal(SIGXCPU, fail_on_cpu_time_limit);
    warn_before_the_hard_cpu_limit();
    int null_fd = -1;
    for (int fd = 0; fd <= 2; ++fd) {
        if (!is_closed(fd)) continue;
        // open() takes the lowest free descriptor: `fd` itself, the first
        // closed one, so the null device never holds a descriptor past 2.
        if (null_fd < 0) null_fd = ::open("/dev/null", O_RDWR);
        if (null_fd < 0) return;
        if (null_fd != fd) ::dup2(null_fd, fd);
    }
}

LineBuffer::LineBuffer(std::size_t capacity, Reading reading) : bytes_(capacity) {
    if (reading == Reading::vector) index_.emplace(capacity);
}

void LineBuffer::add(std::size_t count) {
    const std::size_t first_new = size_;
    size_ += count;
    if (index_) index_->describe(data(), first_new, size_);
}

void LineBuffer::drop_before(std::size_t begin) {
    std::memmove(bytes_.data(), bytes_.data() + begin, size_ - begin);
    size_ -= begin;
    // The moved bytes are described where they are now, and so is the end
    // when no byte was moved.
    if (index_) index_->describe(data(), 0, size_);
}

void LineBuffer::grow() {
    bytes_.grow(2 * bytes_.capacity());
    if (index_) index_->grow(bytes_.capacity());
}

LineReader::LineReader(int fd, std::string_view stream_name, Reading reading, std::size_t initial_capacity)
    : fd_(fd), stream_name_(stream_name), buffer_(initial_capacity, reading) {}

// One read into the free space: whatever is there now, without waiting to
// fill the buffer, so that an interactive line is answered at once. First the
// bytes not yet returned move to the front, and the buffer doubles when a
// line fills all of it.
void LineReader::read_more() {
    if (begin_ > 0) {
        buffer_.drop_before(begin_);
        begin_ = 0;
    }
    if (buffer_.free_size() == 0) buffer_.grow();
    while (true) {
        const ssize_t result = ::read(fd_, buffer_.free_space(), buffer_.free_size());
        if (result > 0) {
            buffer_.add(static_cast<std::size_t>(result));
            return;
        }
        if (result == 0) {
            // A read of zero bytes ends the input.
            exhausted_ = true;
            buffer_.end_with_zero();
            return;
        }
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd_, POLLIN)) continue;
        const int error = errno;
        fail("failed reading " + std::string{stream_name_} + ": " + error_text(error));
    }
}

InputLine LineReader::read_line_with_reads() {
    while (true) {
        // No line feed follows begin_ in the data: the search goes on in
        // what the next read brings, which may move the data to the front.
        const std::size_t searched = buffer_.size() - begin_;
        if (exhausted_) return hand_out({buffer_.size(), buffer_.known_ascii(begin_)});
        read_more();
        if (const std::optional<LineBuffer::FoundLine> line = buffer_.find_line(begin_, begin_ + searched)) {
            return hand_out(*line);
        }
    }
}

LineWriter::LineWriter(int fd, std::string_view stream_name, std::size_t capacity)
    : fd_(fd), stream_name_(stream_name), buffer_(std::max(capacity, echo_prefix.size())) {
    std::memcpy(buffer_.data(), echo_prefix.data(), echo_prefix.size());
}

namespace {

[[noreturn]] void fail_printing(std::string_view stream_name, int error) {
    fail("failed printing to " + std::string{stream_name} + ": " + error_text(error));
}

}  // namespace

void LineWriter::write_text(std::string_view text) {
    if (const int error = write_fully(fd_, text)) fail_printing(stream_name_, error);
}

void LineWriter::grow(std::size_t size) { buffer_.grow(std::max(size, 2 * buffer_.capacity())); }

void LineWriter::finish_write(std::string_view bytes, ssize_t written) const {
    if (const int error = finish_writing(fd_, bytes, written)) fail_printing(stream_name_, error);
}

}  // namespace tally
