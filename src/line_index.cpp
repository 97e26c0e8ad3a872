#include "line_index.hpp"

#if TALLY_VECTOR_CODE
#include "avx2.hpp"
#endif

namespace tally {

namespace {

// A word for every block of the buffer, and one for the block of the end
// when that is the capacity.
std::size_t words_for(std::size_t capacity) { return capacity / LineIndex::block_size + 1; }

// The bits of the bytes of a block before `end` (its offset in the block, 1
// to 64).
std::uint64_t bytes_before(std::size_t end) { return ~std::uint64_t{0} >> (LineIndex::block_size - end); }

#if TALLY_VECTOR_CODE

// Describes `blocks` blocks of 64 bytes from `data` on in `line_feeds` and
// `high_bytes`, a word a block. AVX2 code: only a reader of the vector
// reading keeps an index.
TALLY_AVX2 void scan_blocks_vector(const char* data, std::size_t blocks, std::uint64_t* line_feeds,
                                   std::uint64_t* high_bytes) {
    using avx2::bits_of;
    using avx2::load;
    const __m256i line_feed = _mm256_set1_epi8('\n');
    const auto scan = [&](std::size_t block) TALLY_AVX2 {
        const __m256i low = load(data + block * 64);
        const __m256i high = load(data + block * 64 + 32);
        line_feeds[block] = bits_of(_mm256_cmpeq_epi8(low, line_feed), _mm256_cmpeq_epi8(high, line_feed));
        high_bytes[block] = bits_of(low, high);
    };
    // Two blocks a step, for long runs without a line feed.
    std::size_t block = 0;
    for (; block + 2 <= blocks; block += 2) {
        scan(block);
        scan(block + 1);
    }
    if (block < blocks) scan(block);
}

#else

// Built without the vector code, no reader keeps an index.
void scan_blocks_vector(const char*, std::size_t, std::uint64_t*, std::uint64_t*) {}

#endif

}  // namespace

LineIndex::LineIndex(std::size_t capacity) {
    grow(capacity);
    mark_end(0);
}

void LineIndex::grow(std::size_t capacity) {
    line_feeds_.reset(resized(line_feeds_.release(), words_for(capacity) * sizeof(std::uint64_t)));
    high_bytes_.reset(resized(high_bytes_.release(), words_for(capacity) * sizeof(std::uint64_t)));
}

// Sets the bit of `end`. Its block is the last one described, or a new one
// when `end` starts a block.
void LineIndex::mark_end(std::size_t end) {
    const std::size_t word = end / block_size;
    const std::uint64_t bit = std::uint64_t{1} << (end % block_size);
    if (bit == 1) {
        line_feeds_.get()[word] = bit;
        high_bytes_.get()[word] = 0;
    } else {
        line_feeds_.get()[word] |= bit;
    }
}

void LineIndex::describe(const char* buffer, std::size_t from, std::size_t end) {
    if (end == from) {
        mark_end(end);
        return;
    }
    const std::size_t first = from / block_size;
    const std::size_t last = (end - 1) / block_size;
    scan_blocks_vector(buffer + first * block_size, last - first + 1, line_feeds_.get() + first,
                       high_bytes_.get() + first);
    // The bytes past the end, in the last block, count as neither line
    // feeds nor high bytes.
    const std::uint64_t data = bytes_before(end - last * block_size);
    line_feeds_.get()[last] &= data;
    high_bytes_.get()[last] &= data;
    mark_end(end);
}

bool LineIndex::all_ascii(std::size_t from, std::size_t to) const {
    std::uint64_t high_bytes = 0;
    for (std::size_t word = from / block_size; word * block_size < to; ++word) high_bytes |= high_bytes_.get()[word];
    return high_bytes == 0;
}

}  // namespace tally
