/*
 * Keeps the less common work of write_echo out of line, growing its buffer and finishing a short
 * or failed write, and ends the run on a write error.
 */
#include "line_writer.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "descriptors.hpp"
#include "failure.hpp"

namespace tally {

namespace {

[[noreturn]] void fail_printing(std::string_view stream_name, int error) {
    fail("failed printing to " + std::string{stream_name} + ": " + std::strerror(error));
}

}  // namespace

LineWriter::LineWriter(int fd, std::string_view stream_name, std::size_t capacity)
    : fd_(fd), stream_name_(stream_name), buffer_(std::max(capacity, echo_prefix.size())) {
    // Put in once: write_echo copies only the text behind it, and growing keeps it.
    std::memcpy(buffer_.data(), echo_prefix.data(), echo_prefix.size());
}

void LineWriter::write_text(std::string_view text) {
    if (const int error = write_fully(fd_, text)) fail_printing(stream_name_, error);
}

// At least doubles, so ever longer echoes rarely reallocate: 70007 bytes wanted at capacity 65536
// give 131072.
void LineWriter::grow(std::size_t size) { buffer_.grow(std::max(size, 2 * buffer_.capacity())); }

void LineWriter::finish_write(std::string_view bytes, ssize_t written) const {
    if (const int error = finish_writing(fd_, bytes, written)) fail_printing(stream_name_, error);
}

}  // namespace tally
