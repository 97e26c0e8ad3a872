// The AVX2 reading, and how its number kernel works.
//
// Numbers. The text after a card line's ':' is read in windows of 64 bytes,
// as two vectors of 32. A window's digits make a bit mask of its positions,
// and shifting the mask gives the digits one and two before each position
// and one after it; a second load, one byte earlier, puts the byte before
// each position in its lane. A window ends at its last byte that is not a
// digit, and the next one starts right after it, so no number is cut by a
// window's edge and no digit outside a window matters. The first '|' parts
// the winning numbers from the own numbers. From the masks:
//   - a byte that is neither a digit, a space nor that '|', or four digits in
//     a row, means the window is not one this code reads: it gives the line
//     up, and the plain reading reads it again from the ':', so that what is
//     reported about a bad piece, and in which part, is exactly what it
//     reports (a line without a '|' is given up too);
//   - a number ends where a digit is not followed by one;
//   - the value at each position is its digit plus ten times the digit
//     before it, worked out for 32 positions at once: a byte shuffle looks
//     the byte before up by its low four bits in a table where '0' to '9'
//     give 0 to 90 and a space, ':' and '|' (the only other bytes that can
//     stand before a number's last digit) give 0; a number of three digits
//     adds a hundred times its first digit.
// The numbers are all below 1000. The winning numbers below 128 are OR-ed
// into a vector register, one by one, from a table of rows that each hold
// one number's bit alone; larger ones go into a set of 1024 bits, made only
// for lines that have them. A window whose own numbers all have at most two
// digits looks all of them up at once, with byte shuffles into the register;
// any other own number is one bit test. The winning numbers of a window are
// all taken before its own numbers are looked up.
//
// One window, the first 64 bytes after the ':' of a longer line, the first
// byte on the left and a mark for each bit that is set:
//
//   bytes     " 41 48 83 86 17 123 | 83 86  6 31 17  9 48 123 555 7 99 12 41 30"
//   digits    .11.11.11.11.11.111...11.11..1.11.11..1.11.111.111.1.11.11.11.11
//   spaces    1..1..1..1..1..1...1.1..1..11.1..1..11.1..1...1...1.1..1..1..1..
//   bar       ....................1...........................................
//   to read   11111111111111111111111111111111111111111111111111111111111111..
//   ends      ..1..1..1..1..1...1....1..1..1..1..1..1..1...1...1.1..1..1..1...
//   hundreds  ..................1..........................1...1..............
//
// Every byte to read is a digit, a space or the bar, and no four digits
// stand in a row, so the window is read. Its last byte that is not a digit is
// byte 61, so "30", which may go on in the bytes after the window, is left to
// the next window, which starts at byte 62. The ends before the bar are the
// winning numbers 41 48 83 86 17 123; 123 is a hundreds end, so they are
// taken one by one, and all of them, being below 128, go into the register.
// The ends after the bar are the own numbers 83 86 6 31 17 9 48 123 555 7 99
// 12 41; two of them are hundreds ends, so the register is copied into the
// set of 1024 bits and each is one bit test: 83, 86, 17, 48, 123 and 41 are
// in the set, six matches.
//
// The code runs only where the processor has what TALLY_AVX2 names, checked
// once at start-up (reading_choice.cpp). The loads of a window
// stay inside the line: the last window of a line is read from 64 bytes
// before its end, with the bytes read already masked off, and a line shorter
// than 65 bytes is copied into a buffer of spaces first.
#include "avx2_reading.hpp"

#include <array>
#include <cstring>

#if TALLY_VECTOR_CODE
#include "avx2.hpp"
#include "number_windows.hpp"
#endif

namespace tally {

#if TALLY_VECTOR_CODE

namespace {

using avx2::bits_of;
using avx2::load;

// 0xFF where a byte, less '0', is 0 to 9.
TALLY_AVX2 inline __m256i digit_lanes(__m256i less_zero) {
    return _mm256_cmpeq_epi8(_mm256_min_epu8(less_zero, _mm256_set1_epi8(9)), less_zero);
}

// The value of a number of up to two digits ending at each position of a
// window.
struct WindowValues {
    __m256i at[2];
};

// Ten times the digit of each byte of `before`, looked up by its low four
// bits: '0' to '9' give 0 to 90, and the other bytes that can stand before
// a number's last digit in a window read whole (a space, '|', or the ':'
// before the first window) give 0. Any other byte sends the window back to
// the plain reading, so its lane never counts.
TALLY_AVX2 inline __m256i tens_of(__m256i before) {
    const __m256i tens = _mm256_setr_epi8(0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0,  //
                                          0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0, 0, 0, 0);
    return _mm256_shuffle_epi8(tens, before);
}

// The numbers of the window at `at` (window_numbers), of which the positions
// in `to_read` are to be read, with their values put in `values` where the
// window is one this code reads; the bytes from at - 1 to at + 63 must be
// readable.
TALLY_AVX2 inline std::optional<window::WindowNumbers> read_window(const char* at, std::uint64_t to_read, bool last,
                                                                   WindowValues& values) {
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i here_low = _mm256_sub_epi8(load(at), zero);
    const __m256i here_high = _mm256_sub_epi8(load(at + 32), zero);
    const __m256i space = _mm256_set1_epi8(' ' - '0');
    const __m256i bar = _mm256_set1_epi8('|' - '0');
    const std::optional<window::WindowNumbers> numbers = window::window_numbers(
        bits_of(digit_lanes(here_low), digit_lanes(here_high)),
        bits_of(_mm256_cmpeq_epi8(here_low, space), _mm256_cmpeq_epi8(here_high, space)),
        bits_of(_mm256_cmpeq_epi8(here_low, bar), _mm256_cmpeq_epi8(here_high, bar)), to_read, last, [](std::uint64_t) {
            return window::Separators{0, 0};
        });
    if (numbers) {
        values.at[0] = _mm256_add_epi8(here_low, tens_of(load(at - 1)));
        values.at[1] = _mm256_add_epi8(here_high, tens_of(load(at + 31)));
    }
    return numbers;
}

// The winning numbers of a line as a set of 1024 bits, a bit a number: all
// of them are below 1000.
using WinningBits = std::array<std::uint64_t, 16>;

TALLY_AVX2 inline __m128i one_hot_row(unsigned number) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(window::one_hot.rows[number]));
}

// Hands the value of every number at `ends` in the window at `at` to `take`,
// for windows where some of them have three digits (with_two_digit_numbers and
// count_two_digit_matches take the others).
template <typename Take>
TALLY_AVX2 inline void take_numbers(const WindowValues& window, std::uint64_t ends, std::uint64_t hundreds,
                                    const char* at, Take take) {
    alignas(32) std::uint8_t values[64];
    _mm256_store_si256(reinterpret_cast<__m256i*>(values), window.at[0]);
    _mm256_store_si256(reinterpret_cast<__m256i*>(values + 32), window.at[1]);
    for (; ends != 0; ends &= ends - 1) {
        const int position = __builtin_ctzll(ends);
        unsigned value = values[position];
        if ((hundreds >> position) & 1) value += 100 * static_cast<unsigned>(at[position - 2] - '0');
        take(value);
    }
}

// `below_128` with the numbers at `ends` added, when every one is below
// 100. The values are stored doubled, so that eight times one is its row's
// offset in the table.
TALLY_AVX2 inline __m128i with_two_digit_numbers(__m128i below_128, const WindowValues& window, std::uint64_t ends) {
    alignas(32) std::uint8_t twice[64];
    _mm256_store_si256(reinterpret_cast<__m256i*>(twice), _mm256_add_epi8(window.at[0], window.at[0]));
    _mm256_store_si256(reinterpret_cast<__m256i*>(twice + 32), _mm256_add_epi8(window.at[1], window.at[1]));
    const auto* const rows = reinterpret_cast<const std::uint64_t*>(window::one_hot.rows);
    for (; ends != 0; ends = _blsr_u64(ends)) {
        below_128 =
            _mm_or_si128(below_128, _mm_load_si128(reinterpret_cast<const __m128i*>(rows + twice[_tzcnt_u64(ends)])));
    }
    return below_128;
}

// How many of the 32 values in `values` at `ends` are in `below_128`, the
// set of the winning numbers below 128 in both lanes, when every one is below
// 100: byte shuffles look all of them up at once.
TALLY_AVX2 inline unsigned count_two_digit_matches(__m256i values, std::uint32_t ends, __m256i below_128) {
    // The byte of the set that holds each value's bit, and the bit in it.
    const __m256i set_byte =
        _mm256_shuffle_epi8(below_128, _mm256_and_si256(_mm256_srli_epi16(values, 3), _mm256_set1_epi8(0x0F)));
    // Looked up by the value's low four bits (a value below 128 has its top
    // bit clear, which the shuffle needs); the table repeats after eight, so
    // only the low three count.
    const __m256i bit_in_byte = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128,  //
                                                 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i bit = _mm256_shuffle_epi8(bit_in_byte, values);
    const std::uint32_t found = bits_of(_mm256_cmpeq_epi8(_mm256_and_si256(set_byte, bit), bit));
    return static_cast<unsigned>(__builtin_popcount(ends & found));
}

// The winning numbers of a line as the reading keeps them: those below 128
// in a vector register, which the lookup of own numbers of up to two digits
// reads with byte shuffles; and a set of all of them, made only for a winning
// number of 128 or more, or to look up an own number of three digits.
class WinningNumbersSeen {
   public:
    // Adds the winning numbers at `ends`, all below 100.
    TALLY_AVX2 void add_two_digit_numbers(const WindowValues& window, std::uint64_t ends) {
        below_128_ = with_two_digit_numbers(below_128_, window, ends);
    }

    // Adds the winning numbers at `ends`, some of three digits, one by one.
    TALLY_AVX2 void add_numbers_with_hundreds(const WindowValues& window, std::uint64_t ends, std::uint64_t hundreds,
                                              const char* at) {
        take_numbers(window, ends, hundreds, at, [&](unsigned number) TALLY_AVX2 {
            if (number < 128) {
                below_128_ = _mm_or_si128(below_128_, one_hot_row(number));
                return;
            }
            WinningBits& all = all_numbers();
            all[number / 64] |= std::uint64_t{1} << (number % 64);
        });
    }

    // The matches of the own numbers at `ends`, all below 100, 32 at a time.
    TALLY_AVX2 unsigned count_two_digit_own(const WindowValues& window, std::uint64_t ends) const {
        const __m256i both_lanes = _mm256_broadcastsi128_si256(below_128_);
        const auto low_ends = static_cast<std::uint32_t>(ends);
        const auto high_ends = static_cast<std::uint32_t>(ends >> 32);
        unsigned matches = 0;
        if (low_ends != 0) matches += count_two_digit_matches(window.at[0], low_ends, both_lanes);
        if (high_ends != 0) matches += count_two_digit_matches(window.at[1], high_ends, both_lanes);
        return matches;
    }

    // The matches of the own numbers at `ends`, some of three digits, one
    // bit test each in the set of all winning numbers.
    TALLY_AVX2 unsigned count_own_with_hundreds(const WindowValues& window, std::uint64_t ends, std::uint64_t hundreds,
                                                const char* at) {
        WinningBits& all = all_numbers();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(all.data()), below_128_);
        unsigned matches = 0;
        take_numbers(window, ends, hundreds, at,
                     [&](unsigned number) { matches += (all[number / 64] >> (number % 64)) & 1; });
        return matches;
    }

   private:
    // The set of all winning numbers, empty when first asked for; those
    // below 128 go in only to look up own numbers. (A std::optional in
    // place of the flag cost 9 instructions more a three-digit line and 16 a
    // quarter three-digit one.)
    TALLY_AVX2 WinningBits& all_numbers() {
        if (!all_numbers_made_) {
            all_numbers_.fill(0);
            all_numbers_made_ = true;
        }
        return all_numbers_;
    }

    __m128i below_128_ = _mm_setzero_si128();
    WinningBits all_numbers_;  // left unset until all_numbers() is first called
    bool all_numbers_made_ = false;
};

// The match count of the `size` bytes at `line`, read from `from` on
// (read_windows), or nothing if the line is not one this code reads.
// Inlined into its two callers: called, it cost 12 to 20 instructions a line.
__attribute__((always_inline)) TALLY_AVX2 inline std::optional<std::uint64_t> read_numbers(const char* line,
                                                                                           std::size_t size,
                                                                                           std::size_t from) {
    WinningNumbersSeen winning;
    std::uint64_t matches = 0;
    WindowValues values;
    const auto read = [&](std::size_t at, std::uint64_t to_read, bool last)
                          TALLY_AVX2 { return read_window(line + at, to_read, last, values); };
    // The winning numbers of a window are all taken before its own numbers
    // are looked up.
    const auto take = [&](std::size_t at, const window::WindowNumbers& numbers,
                          const window::PartedEnds& ends) TALLY_AVX2 {
        if ((ends.winning & numbers.hundreds) != 0) {
            winning.add_numbers_with_hundreds(values, ends.winning, numbers.hundreds, line + at);
        } else if (ends.winning != 0) {
            winning.add_two_digit_numbers(values, ends.winning);
        }
        if (ends.own == 0) return;
        if ((ends.own & numbers.hundreds) == 0) {
            matches += winning.count_two_digit_own(values, ends.own);
        } else {
            matches += winning.count_own_with_hundreds(values, ends.own, numbers.hundreds, line + at);
        }
    };
    if (!window::read_windows(size, from, read, take)) return std::nullopt;
    return matches;
}

// A line shorter than a window, copied into spaces, which end numbers as its
// end does.
TALLY_AVX2 std::optional<std::uint64_t> read_short_line(std::string_view line, std::size_t from) {
    char copy[128];
    std::memset(copy, ' ', sizeof copy);
    std::memcpy(copy, line.data(), line.size());
    return read_numbers(copy, sizeof copy, from);
}

}  // namespace

TALLY_AVX2 std::optional<std::uint64_t> count_matches_avx2(std::string_view line) {
    // The colon: in the first 32 bytes, where a card's label ends, or else
    // further on.
    std::size_t colon = std::string_view::npos;
    if (line.size() >= 32) {
        const std::uint32_t found = bits_of(_mm256_cmpeq_epi8(load(line.data()), _mm256_set1_epi8(':')));
        colon = found != 0 ? _tzcnt_u32(found) : line.find(':', 32);
    } else {
        colon = line.find(':');
    }
    if (colon == std::string_view::npos) return std::nullopt;
    if (line.size() >= 65) return read_numbers(line.data(), line.size(), colon + 1);
    return read_short_line(line, colon + 1);
}

#else

// Built without the AVX2 code, the AVX2 reading is never available, and
// nothing calls this.
std::optional<std::uint64_t> count_matches_avx2(std::string_view) { return std::nullopt; }

#endif

}  // namespace tally
