#include "line_reader.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "descriptors.hpp"
#include "failure.hpp"
#include "portable_reading.hpp"

#include "window_bits.hpp"

#if TALLY_VECTOR_CODE
#include "avx2.hpp"
#endif

namespace tally {

namespace {

// The index's words for a buffer of `capacity` bytes.
std::size_t words_for(std::size_t capacity) { return capacity / LineBuffer::block_size + 1; }

// The bits of the bytes of a block before `end` (its offset in the block, 1
// to 64).
std::uint64_t bytes_before(std::size_t end) { return ~std::uint64_t{0} >> (LineBuffer::block_size - end); }

// Describes `blocks` blocks of 64 bytes from `data` on in `line_feeds` and
// `high_bytes`, a word a block, with the AVX2 code where the AVX2 reading
// runs (a block in two 32-byte loads: 41 instructions fewer a typical line
// than in four of 16) and the portable code elsewhere.
#if TALLY_VECTOR_CODE
TALLY_AVX2 void scan_blocks_avx2(const char* data, std::size_t blocks, std::uint64_t* line_feeds,
                                 std::uint64_t* high_bytes) {
    using avx2::bits_of;
    using avx2::load;
    const __m256i line_feed = _mm256_set1_epi8('\n');
    for (std::size_t block = 0; block < blocks; ++block) {
        const __m256i low = load(data + block * 64);
        const __m256i high = load(data + block * 64 + 32);
        line_feeds[block] = bits_of(_mm256_cmpeq_epi8(low, line_feed), _mm256_cmpeq_epi8(high, line_feed));
        high_bytes[block] = bits_of(low, high);
    }
}
#endif

#if TALLY_WINDOW_CODE
TALLY_WINDOW_TARGET void scan_blocks_portable(const char* data, std::size_t blocks, std::uint64_t* line_feeds,
                                              std::uint64_t* high_bytes) {
    for (std::size_t block = 0; block < blocks; ++block) {
        line_feeds[block] = window::equal_bits(data + block * window::size, '\n');
        high_bytes[block] = window::high_bits(data + block * window::size);
    }
}
#endif

// Whether a buffer of `reading` keeps an index: with a fast reading whose
// code this build has.
bool keeps_index(Reading reading) {
    return (reading == Reading::avx2 && avx2_reading_built()) ||
           (reading == Reading::portable && portable_reading_built());
}

// Describes blocks with the code of `reading`, one that keeps_index.
void scan_blocks([[maybe_unused]] Reading reading, [[maybe_unused]] const char* data,
                 [[maybe_unused]] std::size_t blocks, [[maybe_unused]] std::uint64_t* line_feeds,
                 [[maybe_unused]] std::uint64_t* high_bytes) {
#if TALLY_VECTOR_CODE
    if (reading == Reading::avx2) return scan_blocks_avx2(data, blocks, line_feeds, high_bytes);
#endif
#if TALLY_WINDOW_CODE
    scan_blocks_portable(data, blocks, line_feeds, high_bytes);
#endif
}

std::string error_text(int error) { return std::strerror(error); }

}  // namespace

LineBuffer::LineBuffer(std::size_t capacity, Reading reading) : reading_(reading), bytes_(capacity) {
    if (!keeps_index(reading)) return;
    size_index();
    mark_end();
}

void LineBuffer::add(std::size_t count) {
    const std::size_t first_new = size_;
    size_ += count;
    describe(first_new);
}

void LineBuffer::drop_before(std::size_t begin) {
    std::memmove(bytes_.data(), bytes_.data() + begin, size_ - begin);
    size_ -= begin;
    // The moved bytes are described where they are now, and so is the end
    // when no byte was moved.
    describe(0);
}

void LineBuffer::grow() {
    bytes_.grow(2 * bytes_.capacity());
    if (has_index()) size_index();
}

void LineBuffer::size_index() {
    const std::size_t size = words_for(bytes_.capacity()) * sizeof(std::uint64_t);
    line_feeds_.reset(resized(line_feeds_.release(), size));
    high_bytes_.reset(resized(high_bytes_.release(), size));
}

// Sets the bit of the end. Its block is the last one described, or a new one
// when the end starts a block.
void LineBuffer::mark_end() {
    const std::size_t word = size_ / block_size;
    const std::uint64_t bit = std::uint64_t{1} << (size_ % block_size);
    if (bit == 1) {
        line_feeds_.get()[word] = bit;
        high_bytes_.get()[word] = 0;
    } else {
        line_feeds_.get()[word] |= bit;
    }
}

void LineBuffer::describe(std::size_t from) {
    if (!has_index()) return;
    if (size_ == from) {
        mark_end();
        return;
    }
    const std::size_t first = from / block_size;
    const std::size_t last = (size_ - 1) / block_size;
    scan_blocks(reading_, data() + first * block_size, last - first + 1, line_feeds_.get() + first,
                high_bytes_.get() + first);
    // The bytes past the end, in the last block, count as neither line
    // feeds nor high bytes.
    const std::uint64_t data = bytes_before(size_ - last * block_size);
    line_feeds_.get()[last] &= data;
    high_bytes_.get()[last] &= data;
    mark_end();
}

bool LineBuffer::known_ascii(std::size_t from, std::size_t to) const {
    if (!has_index()) return false;
    std::uint64_t high_bytes = 0;
    for (std::size_t word = from / block_size; word * block_size < to; ++word) high_bytes |= high_bytes_.get()[word];
    return high_bytes == 0;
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
        // what the next read brings, after the line has moved to the front.
        const std::size_t searched = buffer_.size() - begin_;
        if (exhausted_) return hand_out({buffer_.size(), buffer_.known_ascii(begin_)});
        read_more();
        if (const std::optional<LineBuffer::FoundLine> line = buffer_.find_line_at_front(searched)) {
            return hand_out(*line);
        }
    }
}

}  // namespace tally
