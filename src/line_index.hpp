// Where the lines are in the bytes a reader holds, found with AVX2 a block of
// 64 bytes at a time, so that lines are found, and known to be ASCII, without
// looking at their bytes one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "memory.hpp"

namespace tally {

// Two bit masks for every block of 64 bytes of a reader's buffer: bit i of
// the block's line-feed word is set if byte 64 w + i is a line feed, and of
// its high-byte word if that byte is 0x80 or above. The words are right for
// every byte the reader holds, from the start of the buffer to the end of the
// data, and count the bytes past the end as neither; the bit of the end
// itself is set in its line-feed word, as if a line feed were there, so that
// every search stops at it.
class LineIndex {
   public:
    // The bytes of a block: a buffer that is described must have this many
    // readable bytes past its capacity, which the last block may take in.
    static constexpr std::size_t block_size = 64;

    // An index of a buffer of `capacity` bytes that holds no data yet.
    explicit LineIndex(std::size_t capacity);

    // Makes room for the words of a buffer grown to `capacity` bytes.
    void grow(std::size_t capacity);

    // Takes in the bytes of `buffer` from `from` to `end`, where the data now
    // ends, block by block from the one that holds `from`; the bytes of that
    // block before `from` must be data. With no bytes, it marks the end.
    void describe(const char* buffer, std::size_t from, std::size_t end);

    // A line found: one past its line feed, and whether the blocks looked
    // at hold no high byte, which means the line's bytes from where the
    // search started are ASCII (a line that shares a block with one that is
    // not may not be known to be).
    struct FoundLine {
        std::size_t end;
        bool ascii;
    };

    // The line that ends at the first line feed at `from` or after it and
    // before `end`, where the data ends; nothing if there is none.
    std::optional<FoundLine> find_line(std::size_t from, std::size_t end) const {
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
        if (line_feed >= end) return std::nullopt;
        return FoundLine{line_feed + 1, high_bytes == 0};
    }

    // Whether the blocks of the bytes from `from` to `to` hold no high byte,
    // so that those bytes are all ASCII.
    bool all_ascii(std::size_t from, std::size_t to) const;

    // The two words of block `block`, for the tests that hold the index to
    // what it says of them.
    std::uint64_t line_feed_word(std::size_t block) const { return line_feeds_.get()[block]; }
    std::uint64_t high_byte_word(std::size_t block) const { return high_bytes_.get()[block]; }

   private:
    void mark_end(std::size_t end);

    std::unique_ptr<std::uint64_t, FreeBuffer> line_feeds_;
    std::unique_ptr<std::uint64_t, FreeBuffer> high_bytes_;
};

}  // namespace tally
