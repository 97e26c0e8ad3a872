// Decimal digits of a card line's numbers: one byte at a time, or eight, and
// a whole run of them read by read_digits.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tally {

// Above 9 for any byte that is not a digit.
inline unsigned digit_value(char digit) { return static_cast<unsigned>(static_cast<unsigned char>(digit)) - '0'; }

// Eight bytes of text from `bytes`, the first in the lowest byte of the word.
inline std::uint64_t eight_bytes(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The eight bytes at `bytes` less '0' each, the first in the lowest byte: a
// digit becomes its value. A byte below '0' borrows from the byte after it,
// so only the bytes after the first that is not a digit can be changed.
inline std::uint64_t eight_digit_values(const char* bytes) { return eight_bytes(bytes) - 0x3030303030303030; }

// Marks the bytes of `values`, from eight_digit_values, that were not the
// digits 0-9: zero if all eight were digits, else the high bit set in the
// lowest byte that was not one (the bytes above it may be marked wrongly). A
// digit's value is at most 9, so adding 0x76 leaves its high bit clear; any
// other value has its high bit set either before or after the addition, and
// the additions carry nothing out of the digits below it.
inline std::uint64_t not_digits(std::uint64_t values) {
    return ((values + 0x7676767676767676) | values) & 0x8080808080808080;
}

// The value of the `count` digits, 1 to 8, at the bottom of `values`, the
// first in the lowest byte. Moved to the top, they have zeros before them;
// then pairs, fours and the eight are joined, each lane ten, a hundred or ten
// thousand times its lower half plus its upper half.
inline std::uint64_t digits_value(std::uint64_t values, unsigned count) {
    values <<= 8 * (8 - count);
    values = ((values * (10 * 0x100 + 1)) >> 8) & 0x00FF00FF00FF00FF;
    values = ((values * (100 * 0x10000 + 1)) >> 16) & 0x0000FFFF0000FFFF;
    return (values * (10000 * 0x100000000 + 1)) >> 32;
}

// How many of the eight bytes, from the lowest, are digits, given the marks
// from not_digits; 8 if there are none.
inline unsigned leading_digits(std::uint64_t non_digits) {
    return static_cast<unsigned>(std::countr_zero(non_digits)) / 8;
}

inline constexpr std::array<std::uint64_t, 9> powers_of_ten = {1,      10,      100,      1000,     10000,
                                                               100000, 1000000, 10000000, 100000000};

// Whether the `count` digits at `digits`, more than nineteen, make a number
// that fits in 64 bits; `value` is what they give wrapped around at 2^64.
// The number is high * 10^19 + low, low the value of its last nineteen
// digits, so it fits only if high is 0, or 1 and the number is below 2^64;
// then `value` is the number itself, at least 10^19 if high is 1. A number of
// high 1 that does not fit is below 2 * 10^19 and wraps around once, to below
// 2 * 10^19 - 2^64 < 10^19.
inline bool long_number_fits(const char* digits, std::size_t count, std::uint64_t value) {
    constexpr std::uint64_t ten_to_19 = 10'000'000'000'000'000'000U;
    std::uint64_t high = 0;
    for (std::size_t i = 0; i < count - 19; ++i) {
        high = high * 10 + digit_value(digits[i]);
        if (high > 1) return false;
    }
    return high == 0 || value >= ten_to_19;
}

// A run of digits: its value, where it ends, and whether it fits in 64 bits
// (if not, `value` is what the digits give wrapped around at 2^64).
struct DigitRun {
    std::uint64_t value;
    std::size_t end;  // the position of the first byte after the digits
    bool fits;
};

// The run of digits that starts at `first` of the `size` bytes at `data`,
// with the digit there, whose value the caller has found in telling a number
// from the other pieces, given as `first_digit` (reading the byte again cost
// 89 instructions a typical line of the plain reading). The byte at `size`
// must be readable and no digit (a LineText's next byte is one), so that the
// run ends at the latest there, without a check of the end. Up to four
// digits, the most a card usually has, are taken one at a time; past them,
// eight a step while eight bytes of the text are left, then one at a time
// again. `pos` is always the next byte to read.
inline DigitRun read_digits(const char* data, std::size_t size, std::size_t first, unsigned first_digit) {
    std::uint64_t value = first_digit;
    std::size_t pos = first + 1;
    // Takes the digit at `pos`, if there is one there.
    const auto take_digit = [&] {
        const unsigned digit = digit_value(data[pos]);
        if (digit > 9) return false;
        value = value * 10 + digit;
        ++pos;
        return true;
    };
    if (!(take_digit() && take_digit() && take_digit())) return {value, pos, true};
    while (true) {
        if (size - pos < 8) {
            for (unsigned digit = digit_value(data[pos]); digit <= 9; digit = digit_value(data[++pos])) {
                value = value * 10 + digit;
            }
            break;
        }
        const std::uint64_t values = eight_digit_values(data + pos);
        const std::uint64_t non_digits = not_digits(values);
        if (non_digits == 0) {
            value = value * 100'000'000 + digits_value(values, 8);
            pos += 8;
            continue;
        }
        if (const unsigned count = leading_digits(non_digits)) {
            value = value * powers_of_ten[count] + digits_value(values, count);
            pos += count;
        }
        break;
    }
    // Nineteen digits never overflow; a longer number has wrapped around if
    // it does not fit.
    const std::size_t count = pos - first;
    return {value, pos, count <= 19 || long_number_fits(data + first, count, value)};
}

}  // namespace tally
