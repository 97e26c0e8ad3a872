// The line writer over standard output, which holds nothing back.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string_view>

#include "padded_buffer.hpp"

namespace tally {

// What the echo of a line starts with.
inline constexpr std::string_view echo_prefix = "input ";

// A writer of whole lines: each call goes out at once, in one write (more
// only if the descriptor takes less), with nothing held back between calls.
// A failed write ends the run with "failed printing to <stream name>: " and
// the error text.
class LineWriter {
   public:
    // The size of the buffer before any echo has grown it.
    static constexpr std::size_t first_capacity = std::size_t{1} << 16;

    LineWriter(int fd, std::string_view stream_name, std::size_t capacity = first_capacity);

    // Writes "input ", `text` and a line feed. They are gathered in the
    // writer's buffer, which grows to hold the longest echo and always
    // starts with "input ".
    void write_echo(std::string_view text) {
        const std::size_t size = echo_prefix.size() + text.size() + 1;
        if (size > buffer_.capacity()) grow(size);
        char* const echo = buffer_.data();
        std::memcpy(echo + echo_prefix.size(), text.data(), text.size());
        echo[size - 1] = '\n';
        const ssize_t written = ::write(fd_, echo, size);
        if (written != static_cast<ssize_t>(size)) finish_write({echo, size}, written);
    }

    // Writes `text` as it is.
    void write_text(std::string_view text);

   private:
    void grow(std::size_t size);
    // The rest of a write of `bytes` whose first write returned `written`.
    void finish_write(std::string_view bytes, ssize_t written) const;

    int fd_;
    std::string_view stream_name_;  // for diagnostics: "stdout"
    PaddedBuffer<0> buffer_;
};

}  // namespace tally
