// The line reader over standard input, and the buffer it reads into, which
// knows where its lines end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "line_text.hpp"
#include "padded_buffer.hpp"
#include "reading_choice.hpp"
#include "text.hpp"

namespace tally {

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
// the data, and where its lines end.
//
// With a fast reading (the AVX2 or the portable one) it keeps an index, two
// bit masks for every block of 64 bytes: bit i of the block's line-feed word
// is set if byte 64 w + i is a line feed, and of its high-byte word if that
// byte is 0x80 or above. The words describe every byte from the start of the
// buffer to the end of the data, whatever was added, moved or grown, and
// count the bytes past the end as neither; the bit of the end itself is set
// in its line-feed word, as if a line feed were there, so that every search
// stops at it. Lines are found, and known to be ASCII, without looking at
// their bytes one by one. Without the index, lines are found with memchr and
// nothing is known of ASCII.
//
// Past its capacity the buffer has a block of padding, after every growth:
// the index's last block may take it in, and the 0 put after the input when
// it ends may fill it.
class LineBuffer {
   public:
    static constexpr std::size_t block_size = 64;

    // A line found: one past its line feed, and whether it is known to be
    // all ASCII: true only if it is, and with the index whenever its blocks
    // are (a line that shares a block with one that is not may not be).
    struct FoundLine {
        std::size_t end;
        bool ascii;
    };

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

    // The line from `begin` to the first line feed after it, or nothing if
    // the data holds none.
    std::optional<FoundLine> find_line(std::size_t begin) const { return search(begin); }
    // The same for the line at the front of the buffer, whose first
    // `searched` bytes are known to hold no line feed: what a read that
    // moved the line to the front and added to it leaves.
    std::optional<FoundLine> find_line_at_front(std::size_t searched) const {
        std::optional<FoundLine> line = search(searched);
        if (line) line->ascii = line->ascii && known_ascii(0, searched);
        return line;
    }

    // Whether the bytes from `begin` to the end of the data are known to be ASCII.
    bool known_ascii(std::size_t begin) const { return known_ascii(begin, size_); }

    // Whether the buffer keeps the index (with a fast reading), and the
    // index's two words of block `block`, for the tests that hold it to what
    // it says of the bytes.
    bool has_index() const { return line_feeds_ != nullptr; }
    std::uint64_t line_feed_word(std::size_t block) const { return line_feeds_.get()[block]; }
    std::uint64_t high_byte_word(std::size_t block) const { return high_bytes_.get()[block]; }

   private:
    // The line feed at `from` or after it, and whether the blocks looked at
    // hold no high byte.
    std::optional<FoundLine> search(std::size_t from) const {
        if (!has_index()) {
            const char* const start = data();
            const void* const line_feed = std::memchr(start + from, '\n', size_ - from);
            if (line_feed == nullptr) return std::nullopt;
            return FoundLine{static_cast<std::size_t>(static_cast<const char*>(line_feed) - start) + 1, false};
        }
        std::size_t word = from / block_size;
        std::uint64_t line_feeds = line_feeds_.get()[word] & (~std::uint64_t{0} << (from % block_size));
        std::uint64_t high_bytes = high_bytes_.get()[word];
        // The bit of the end is always set, so the search stops there.
        while (line_feeds == 0) {
            ++word;
            line_feeds = line_feeds_.get()[word];
            high_bytes |= high_bytes_.get()[word];
        }
        const std::size_t line_feed = word * block_size + static_cast<std::size_t>(__builtin_ctzll(line_feeds));
        if (line_feed >= size_) return std::nullopt;
        return FoundLine{line_feed + 1, high_bytes == 0};
    }
    // Whether the index has no high byte in the blocks from `from` to `to`.
    bool known_ascii(std::size_t from, std::size_t to) const;
    // Describes the bytes from `from` to the end of the data in the index,
    // block by block from the one that holds `from`, whose bytes before
    // `from` must be data; with no bytes, marks the end alone.
    void describe(std::size_t from);
    void mark_end();
    // Gives the index its words for the buffer's capacity, keeping those it has.
    void size_index();

    Reading reading_;
    PaddedBuffer<block_size> bytes_;
    std::size_t size_ = 0;
    // The index's words, a block's of each, and one more for the block of
    // the end when that is the capacity; none with the plain reading.
    std::unique_ptr<std::uint64_t, FreeBuffer> line_feeds_;
    std::unique_ptr<std::uint64_t, FreeBuffer> high_bytes_;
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
        if (const std::optional<LineBuffer::FoundLine> line = buffer_.find_line(begin_)) return hand_out(*line);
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

}  // namespace tally
