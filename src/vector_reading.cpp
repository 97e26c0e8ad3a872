// How the vector reading works.
//
// Lines. The reader looks for the next line feed 32 bytes at a time: one
// comparison gives the line feeds of a block as a bit mask, and the same
// block's top bits say whether every byte is ASCII. A line that is all ASCII
// is valid UTF-8 without a further check; any other line goes through the
// full check. The reader's buffer has 32 spare bytes after its data, so a
// block may run past the end of what was read; those bytes are masked off.
//
// Numbers. A part of a card line (the winning or the own numbers) is read in
// blocks of 32 bytes. Two loads of each block, at offsets 0 and -1, give bit
// masks of the digits at every position and at the position before it, and
// shifting those masks gives the digits two before and one after. From those:
//   - a byte that is neither a digit nor a space, or four digits in a row,
//     means the block is not one this code reads: it gives the part up, and
//     the plain reading reads the whole part again, so that what is reported
//     about a bad piece, and in which part, is exactly what it reports;
//   - a number ends where a digit is not followed by one;
//   - the value at each position is its digit plus ten times the digit
//     before it (when that is a digit), worked out for all 32 positions at
//     once; a number of three digits adds a hundred times the third digit
//     back.
// The numbers are all below 1000, so the winning numbers go into a set of
// 1024 bits. An own number is one bit test; a block whose numbers all have
// at most two digits looks all of them up at once, with byte shuffles into
// the set's first 128 bits.
//
// The loads of a block stay inside the part's line: the last block of a line
// is read from 32 bytes before its end, with the bytes read already masked
// off, and a line shorter than 33 bytes is copied into a buffer of spaces
// first. Bytes of a block outside the part are masked off. The digits just
// outside a block (two before it, one after it) are looked up one by one.
#include "vector_reading.hpp"

#include <cstring>

#if TALLY_VECTOR_CODE
#include <immintrin.h>
#endif

namespace tally {

namespace {

bool detect_vector_code() {
#if TALLY_VECTOR_CODE
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

const bool vector_code_runs_here = detect_vector_code();

}  // namespace

Reading active_reading = vector_code_runs_here ? Reading::vector : Reading::plain;

bool vector_reading_available() { return vector_code_runs_here; }

void choose_reading(Reading reading) { active_reading = vector_code_runs_here ? reading : Reading::plain; }

#if TALLY_VECTOR_CODE

#define TALLY_AVX2 __attribute__((target("avx2")))

namespace {

TALLY_AVX2 inline __m256i load(const char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }

TALLY_AVX2 inline std::uint32_t bits_of(__m256i mask) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask)); }

// 0xFF where a byte, less '0', is 0 to 9.
TALLY_AVX2 inline __m256i digit_lanes(__m256i less_zero) {
    return _mm256_cmpeq_epi8(_mm256_min_epu8(less_zero, _mm256_set1_epi8(9)), less_zero);
}

// The first `count` bits, for the positions of a block that hold the part.
inline std::uint32_t first_bits(std::size_t count) {
    return count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << count) - 1;
}

struct Block {
    std::uint32_t ends = 0;      // the last digit of a number
    std::uint32_t hundreds = 0;  // the last digit of a number of three digits
    __m256i value_lanes;         // the value at every position, for numbers of up to two digits
    alignas(32) std::uint8_t values[32];
};

inline bool is_digit_byte(char byte) { return static_cast<unsigned char>(byte - '0') <= 9; }

// Reads the block at `at`, of which the positions in `in_part` belong to the
// part; the bytes from at - 1 to at + 31 must be readable, and the bytes just
// outside them are given as `digit_two_before` and `digit_after`. False if the
// block holds anything but spaces and numbers of up to three digits.
TALLY_AVX2 inline bool read_block(const char* at, std::uint32_t in_part, bool digit_two_before_block,
                                  bool digit_after_block, Block& block) {
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i here = _mm256_sub_epi8(load(at), zero);
    const __m256i before = _mm256_sub_epi8(load(at - 1), zero);
    const __m256i digits_before = digit_lanes(before);
    const std::uint32_t digit = bits_of(digit_lanes(here));
    const std::uint32_t digit_before = bits_of(digits_before);
    const std::uint32_t digit_two_before = (digit_before << 1) | static_cast<std::uint32_t>(digit_two_before_block);
    const std::uint32_t digit_after = (digit >> 1) | (static_cast<std::uint32_t>(digit_after_block) << 31);
    const std::uint32_t space = bits_of(_mm256_cmpeq_epi8(here, _mm256_set1_epi8(' ' - '0')));
    if ((~(digit | space) & in_part) != 0) return false;
    if ((digit_two_before & digit_before & digit & digit_after & in_part) != 0) return false;
    block.ends = digit & ~digit_after & in_part;
    block.hundreds = block.ends & digit_before & digit_two_before;
    // Ten times the digit before: twice it, plus four times that. The values
    // are at most 18 and 72, so shifting 16-bit lanes moves no bit across a byte.
    const __m256i tens_digit = _mm256_and_si256(before, digits_before);
    const __m256i twice = _mm256_add_epi8(tens_digit, tens_digit);
    const __m256i tens = _mm256_add_epi8(twice, _mm256_slli_epi16(twice, 2));
    block.value_lanes = _mm256_add_epi8(here, tens);
    _mm256_store_si256(reinterpret_cast<__m256i*>(block.values), block.value_lanes);
    return true;
}

// Hands the value of every number that ends in the block at `at` to `take`.
template <typename Take>
inline void take_numbers(const Block& block, const char* at, Take& take) {
    std::uint32_t ends = block.ends;
    if (block.hundreds == 0) {
        for (; ends != 0; ends &= ends - 1) take(block.values[__builtin_ctz(ends)]);
        return;
    }
    for (; ends != 0; ends &= ends - 1) {
        const int position = __builtin_ctz(ends);
        unsigned value = block.values[position];
        // The first digit may lie in the block before: at - 2 is readable.
        if ((block.hundreds >> position) & 1) value += 100 * static_cast<unsigned>(at[position - 2] - '0');
        take(value);
    }
}

// How many of the numbers that end in the block are in `low_bits`, the set
// of winning numbers below 128, when none of them has three digits: every
// value is then below 100, and one byte shuffle per step looks all of them up.
TALLY_AVX2 inline unsigned count_two_digit_matches(const Block& block, __m256i low_bits) {
    const __m256i value = block.value_lanes;
    // The byte of the set that holds each value's bit, and the bit in it.
    const __m256i set_byte =
        _mm256_shuffle_epi8(low_bits, _mm256_and_si256(_mm256_srli_epi16(value, 3), _mm256_set1_epi8(0x0F)));
    const __m256i bit_in_byte = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                                 1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i bit = _mm256_shuffle_epi8(bit_in_byte, _mm256_and_si256(value, _mm256_set1_epi8(0x07)));
    const std::uint32_t missing = bits_of(_mm256_cmpeq_epi8(_mm256_and_si256(set_byte, bit), _mm256_setzero_si256()));
    return static_cast<unsigned>(__builtin_popcount(block.ends & ~missing));
}

// The winning numbers of a part go into the set one by one.
struct AddWinning {
    WinningNumbers& winning_numbers;

    void operator()(unsigned number) const {
        winning_numbers.small_bits[number / 64] |= std::uint64_t{1} << (number % 64);
    }
    TALLY_AVX2 void block(const Block& block, const char* at) { take_numbers(block, at, *this); }
};

// The own numbers of a part are looked up a block at a time where they have
// at most two digits, else one by one.
struct CountOwn {
    const WinningNumbers& winning_numbers;
    __m256i low_bits;
    std::uint64_t matches = 0;

    void operator()(unsigned number) { matches += (winning_numbers.small_bits[number / 64] >> (number % 64)) & 1; }
    TALLY_AVX2 void block(const Block& block, const char* at) {
        if (block.hundreds == 0) {
            matches += count_two_digit_matches(block, low_bits);
            return;
        }
        take_numbers(block, at, *this);
    }
};

// Reads the part of the `size` bytes at `line` from `from` to `to`, block by
// block; false as soon as a block is not one this code reads. The line is at
// least 33 bytes long, and `from` is at least 1 (the part follows a ':' or a
// '|'), so every block and the byte before it lie in the line.
template <typename Sink>
TALLY_AVX2 bool read_blocks(const char* line, std::size_t size, std::size_t from, std::size_t to, Sink& sink) {
    const auto digit_at = [&](std::size_t offset) { return offset < size && is_digit_byte(line[offset]); };
    Block block;
    for (std::size_t offset = from; offset < to; offset += 32) {
        // The last block of the line is read from 32 bytes before its end,
        // with the positions read already masked off.
        const std::size_t at = offset + 32 <= size ? offset : size - 32;
        const std::uint32_t in_part = first_bits(to - at) & ~first_bits(offset - at);
        const bool two_before = at >= 2 && digit_at(at - 2);
        if (!read_block(line + at, in_part, two_before, digit_at(at + 32), block)) return false;
        sink.block(block, line + at);
    }
    return true;
}

template <typename Sink>
TALLY_AVX2 bool read_part(std::string_view line, std::size_t from, std::size_t to, Sink& sink) {
    if (line.size() >= 33) return read_blocks(line.data(), line.size(), from, to, sink);
    // A shorter line is copied into spaces, which end numbers as its end does.
    char copy[64];
    std::memset(copy, ' ', sizeof copy);
    std::memcpy(copy, line.data(), line.size());
    return read_blocks(copy, sizeof copy, from, to, sink);
}

}  // namespace

TALLY_AVX2 LineFeedScan find_line_feed_vector(const char* data, std::size_t size) {
    const __m256i line_feed = _mm256_set1_epi8('\n');
    std::uint32_t high = 0;
    for (std::size_t offset = 0; offset < size; offset += 32) {
        const __m256i bytes = load(data + offset);
        const std::uint32_t in_data = first_bits(size - offset);
        const std::uint32_t line_feeds = bits_of(_mm256_cmpeq_epi8(bytes, line_feed)) & in_data;
        if (line_feeds != 0) {
            // The bytes up to and including the first line feed.
            const std::uint32_t line_bytes = line_feeds ^ (line_feeds - 1);
            high |= bits_of(bytes) & line_bytes;
            return {offset + static_cast<std::size_t>(__builtin_ctz(line_feeds)), true, high == 0};
        }
        high |= bits_of(bytes) & in_data;
    }
    return {size, false, high == 0};
}

TALLY_AVX2 std::size_t find_byte_vector(std::string_view text, std::size_t from, char byte) {
    const __m256i wanted = _mm256_set1_epi8(byte);
    for (; from + 32 <= text.size(); from += 32) {
        const std::uint32_t found = bits_of(_mm256_cmpeq_epi8(load(text.data() + from), wanted));
        if (found != 0) return from + static_cast<std::size_t>(__builtin_ctz(found));
    }
    return text.find(byte, from);
}

TALLY_AVX2 bool add_winning_numbers_vector(std::string_view line, std::size_t from, std::size_t to,
                                           WinningNumbers& winning_numbers) {
    AddWinning sink{winning_numbers};
    return read_part(line, from, to, sink);
}

TALLY_AVX2 bool count_own_matches_vector(std::string_view line, std::size_t from, std::size_t to,
                                         const WinningNumbers& winning_numbers, std::uint64_t& match_count) {
    // The winning numbers below 128, as 16 bytes in both lanes.
    const __m128i low_bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(winning_numbers.small_bits.data()));
    CountOwn sink{winning_numbers, _mm256_broadcastsi128_si256(low_bits)};
    if (!read_part(line, from, to, sink)) return false;
    match_count = sink.matches;
    return true;
}

#else

// Built without the vector code: vector_reading_available() is false, and
// nothing calls these.
LineFeedScan find_line_feed_vector(const char*, std::size_t) { return {}; }

std::size_t find_byte_vector(std::string_view, std::size_t, char) { return std::string_view::npos; }

bool add_winning_numbers_vector(std::string_view, std::size_t, std::size_t, WinningNumbers&) { return false; }

bool count_own_matches_vector(std::string_view, std::size_t, std::size_t, const WinningNumbers&, std::uint64_t&) {
    return false;
}

#endif

}  // namespace tally
