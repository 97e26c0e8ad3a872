// Where the lines are in the bytes a reader holds, found with AVX2 a block of
// 64 bytes at a time, so that lines are found, and known to be ASCII, without
// looking at their bytes one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "memory.hpp"

namespace tally {

// A word per block of 64 bytes of the buffer: bit i of `line_feeds` word w
// tells whether byte 64 w + i is a line feed, and `high_bytes` word w is not
// 0 if the block holds a byte of 0x80 or above. The words are right for the
// blocks of the bytes read and not yet returned, with the bytes past the end
// of the data taken as 0, except that the bit of the end itself is set, as if
// a line feed were there: every search stops at it.
class LineIndex {
   public:
    // How far the last block may run past the data: a buffer that is
    // described must have this many bytes past its capacity, which the
    // index clears and the next read writes over.
    static constexpr std::size_t spare_bytes = 64;

    // An index of a buffer of `capacity` bytes that holds no data yet.
    explicit LineIndex(std::size_t capacity);

    // Makes room for the words of a buffer grown to `capacity` bytes.
    void grow(std::size_t capacity);

    // Describes the bytes of `buffer` from `from` to `end`, where the data
    // now ends (at least one byte: a read gave them), block by block from the
    // one that holds `from`; the bytes of that block before `from` must be
    // the data they were when described.
    void describe(char* buffer, std::size_t from, std::size_t end);

    // One past the first line feed at `from` or after it and before `end`,
    // or 0 if there is none. The high-byte words of the blocks looked at are
    // OR-ed into `high_bytes_seen`, so that it stays 0 only if they are all
    // ASCII (a line that shares a block with one that is not may not be known
    // to be ASCII).
    std::size_t line_end(std::size_t from, std::size_t end, std::uint64_t& high_bytes_seen) const {
        std::size_t word = from / 64;
        std::uint64_t line_feeds = line_feeds_.get()[word] & (~std::uint64_t{0} << (from % 64));
        high_bytes_seen |= high_bytes_.get()[word];
        // The bit of the end is always set, so the search stops there.
        while (line_feeds == 0) {
            ++word;
            line_feeds = line_feeds_.get()[word];
            high_bytes_seen |= high_bytes_.get()[word];
        }
        const std::size_t line_feed = word * 64 + static_cast<std::size_t>(__builtin_ctzll(line_feeds));
        return line_feed < end ? line_feed + 1 : 0;
    }

   private:
    void mark_end(std::size_t end);

    std::unique_ptr<std::uint64_t, FreeBuffer> line_feeds_;
    std::unique_ptr<std::uint64_t, FreeBuffer> high_bytes_;
};

}  // namespace tally
