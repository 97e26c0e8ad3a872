// The platform layer: valid standard streams, a line reader over standard
// input and a line writer over standard output that holds nothing back.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "line_index.hpp"
#include "line_text.hpp"
#include "memory.hpp"
#include "reading_choice.hpp"
#include "text.hpp"

namespace tally {

// Turns the signals that a reader who goes away or a resource limit sends
// into failures of the run (one diagnostic line, status 101), and opens any
// closed standard stream on the null device.
void prepare_standard_streams();

// One line of input as the line reader hands it out: its bytes, line feed
// included. Only the last line of the input may lack one, and the reader
// then puts a 0 after it, so the line's trimmed text is always followed by
// white space, its line feed or that 0.
class InputLine {
   public:
    std::string_view bytes() const { return bytes_; }
    // Empty once the input is exhausted.
    bool empty() const { return bytes_.empty(); }
    // Whether the line is known to be all ASCII: true only if it is, but
    // not always when it is.
    bool known_ascii() const { return known_ascii_; }
    // The line without its leading and trailing white space.
    LineText trimmed() const { return LineText{trim(bytes_)}; }

   private:
    friend class LineReader;
    InputLine(std::string_view bytes, bool known_ascii) : bytes_(bytes), known_ascii_(known_ascii) {}

    std::string_view bytes_;
    bool known_ascii_;
};

// The bytes a line reader holds, from the start of its buffer to the end of
// the data, and where its lines end. With the vector reading, a LineIndex
// describes every one of those bytes, whatever was read, moved or grown, and
// marks the end; without it, lines are found with memchr and nothing is
// known of ASCII. Past its capacity the buffer has a block of padding, after
// every growth: the index's last block may take it in, and the 0 put after
// the input when it ends may fill it.
class LineBuffer {
   public:
    // A line found: one past its line feed, and whether it is known to be
    // all ASCII: true only if it is, and with the index whenever its blocks
    // are (a line that shares a block with one that is not may not be).
    using FoundLine = LineIndex::FoundLine;

    LineBuffer(std::size_t capacity, Reading reading);

    const char* data() const { return bytes_.data(); }
    std::size_t size() const { return size_; }

    // Where a read puts more data, and how much room it has there.
    char* free_space() { return bytes_.data() + size_; }
    std::size_t free_size() const { return bytes_.capacity() - size_; }
    // Takes in the `count` bytes a read has put at free_space().
    void add(std::size_t count);
    // Drops the bytes before `begin`: the rest move to the front.
    void drop_before(std::size_t begin);
    // Doubles the room, keeping the data.
    void grow();
    // Puts a 0 after the data: the input has ended, and the 0 ends its last
    // line for the reading as a line feed ends every other line.
    void end_with_zero() { bytes_.data()[size_] = 0; }

    // The line from `begin` to the first line feed at `from` or after it in
    // the data, or nothing if there is none.
    std::optional<FoundLine> find_line(std::size_t begin, std::size_t from) const {
        if (index_) {
            std::optional<FoundLine> line = index_->find_line(from, size_);
            if (line && from != begin) line->ascii = line->ascii && index_->all_ascii(begin, from);
            return line;
        }
        const char* const start = data();
        const void* const line_feed = std::memchr(start + from, '\n', size_ - from);
        if (line_feed == nullptr) return std::nullopt;
        return FoundLine{static_cast<std::size_t>(static_cast<const char*>(line_feed) - start) + 1, false};
    }

    // Whether the bytes from `begin` to the end of the data are known to be ASCII.
    bool known_ascii(std::size_t begin) const { return index_ && index_->all_ascii(begin, size_); }

    const std::optional<LineIndex>& index() const { return index_; }

   private:
    PaddedBuffer<LineIndex::block_size> bytes_;
    std::size_t size_ = 0;
    std::optional<LineIndex> index_;  // with the vector reading
};

// Reads a descriptor a line at a time, into one buffer that grows to hold the
// longest line. A failed read ends the run with "failed reading <stream
// name>: " and the error text.
class LineReader {
   public:
    // The size of the buffer before a long line has grown it.
    static constexpr std::size_t first_capacity = std::size_t{1} << 20;

    LineReader(int fd, std::string_view stream_name, Reading reading, std::size_t initial_capacity = first_capacity);

    // The next line. Its bytes are valid until the next call. A failed read
    // ends the run.
    InputLine read_line() {
        if (const std::optional<LineBuffer::FoundLine> line = buffer_.find_line(begin_, begin_)) return hand_out(*line);
        return read_line_with_reads();
    }

   private:
    // read_line for a line that does not end in the bytes read already.
    InputLine read_line_with_reads();
    void read_more();
    InputLine hand_out(LineBuffer::FoundLine line) {
        const InputLine input_line{{buffer_.data() + begin_, line.end - begin_}, line.ascii};
        begin_ = line.end;
        return input_line;
    }

    int fd_;
    std::string_view stream_name_;  // for diagnostics: "stdin"
    LineBuffer buffer_;
    std::size_t begin_ = 0;   // start of the bytes not yet returned
    bool exhausted_ = false;  // a read has returned 0
};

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
