// What the two window readings (the AVX2 and the portable one) share: how
// a card line's text after the ':' is cut into windows of 64 bytes, what a
// window's bit masks say of its numbers, how the first '|' parts them, and
// the one-hot rows of a set of the numbers below 128. The readings make the
// masks and keep the numbers, each with its own vectors.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tally::window {

inline constexpr std::size_t size = 64;

// The numbers of a window, as bit masks of its positions, and where the
// next window starts.
struct WindowNumbers {
    std::uint64_t ends;      // the last digit of a number
    std::uint64_t hundreds;  // the last digit of a number of three digits
    std::uint64_t bars;      // a '|'
    std::size_t consumed;    // the bytes read, when the window is not its line's last
};

// Bytes of a window other than spaces that part numbers as a space does, and
// the one among them, at the window's edge, that the next window starts at
// and reads again, for it takes the byte after it to know.
struct Separators {
    std::uint64_t all;
    std::uint64_t read_again;
};

// The numbers of a window from its masks of digits, spaces and '|', of which
// the positions in `to_read` are to be read; the byte before the first of
// them is not a digit. The last window of a line ends where the line does;
// any other is read up to its last byte that is not a digit, and a number
// that may go on past that is left to the next window, which starts there.
// So every number read lies in its window whole. A window with a byte that is
// none of these asks `other_separators(edge)` for its bytes that part
// numbers as a space does (a reading that has none gives none), where `edge`
// is the bit of the last byte of a window that is not its line's last.
// Nothing if the window holds anything but separators, '|' and numbers of up
// to three digits.
template <typename OtherSeparators>
inline std::optional<WindowNumbers> window_numbers(std::uint64_t digit, std::uint64_t spaces, std::uint64_t bars,
                                                   std::uint64_t to_read, bool last, OtherSeparators other_separators) {
    std::size_t consumed = size;
    std::uint64_t edge = 0;
    if (!last) {
        // Sixty-four digits in a row are no number this code reads.
        if (~digit == 0) return std::nullopt;
        const int last_not_digit = 63 - std::countl_zero(~digit);
        to_read = ~std::uint64_t{0} >> (63 - last_not_digit);
        consumed = static_cast<std::size_t>(last_not_digit) + 1;
        edge = std::uint64_t{1} << last_not_digit;
    }
    // What lies before the first position to read does not count.
    const std::uint64_t digit_before = digit << 1;
    const std::uint64_t digit_two_before = digit << 2;
    const std::uint64_t digit_after = digit >> 1;
    bars &= to_read;
    const std::uint64_t others = ~(digit | spaces | bars) & to_read;
    if (others != 0) {
        const Separators separators = other_separators(edge);
        if ((others & ~separators.all) != 0) return std::nullopt;
        if (separators.read_again != 0) {
            // Read again from a window's first byte, it would be read again
            // for ever: only digits follow it, too many for a number here.
            if (consumed == 1) return std::nullopt;
            --consumed;
        }
    }
    if ((digit_two_before & digit_before & digit & digit_after & to_read) != 0) return std::nullopt;
    const std::uint64_t ends = digit & ~digit_after & to_read;
    return WindowNumbers{ends, ends & digit_before & digit_two_before, bars, consumed};
}

// The number ends of a window, parted by the first '|' of the line.
struct PartedEnds {
    std::uint64_t winning;
    std::uint64_t own;
};

// The ends of a window parted into winning and own numbers, where
// `in_own_part` says whether the first '|' came in an earlier window, and
// becomes true at it; nothing if the window holds a second '|', a bad piece.
inline std::optional<PartedEnds> part_ends(const WindowNumbers& numbers, bool& in_own_part) {
    if (numbers.bars == 0) return in_own_part ? PartedEnds{0, numbers.ends} : PartedEnds{numbers.ends, 0};
    const std::uint64_t bar = numbers.bars & (0 - numbers.bars);
    if (in_own_part || numbers.bars != bar) return std::nullopt;
    in_own_part = true;
    return PartedEnds{numbers.ends & (bar - 1), numbers.ends & ~(bar - 1)};
}

// Reads the `line_size` bytes of a line from `from` on, a window at a time:
// `read(at, to_read, last)` gives the numbers of the window at offset `at`
// (window_numbers of its masks), and `take(at, numbers, ends)` then takes
// them, the winning numbers up to the first '|' and the own numbers after
// it. The last window of the line is read from 64 bytes before its end, with
// the positions read already masked off. False as soon as a window is not
// one the reading reads, or if there is no '|'. The line is at least 65
// bytes long and `from` at least 1 (it follows the ':'), so every window and
// the byte before it lie in the line. Inlined with its lambdas: left to the
// compiler, it was called, and cost 160 instructions more a typical line of
// the portable reading and 184 of the AVX2 one.
template <typename Read, typename Take>
__attribute__((always_inline)) inline bool read_windows(std::size_t line_size, std::size_t from, Read read, Take take) {
    bool in_own_part = false;
    for (std::size_t offset = from; offset < line_size;) {
        const bool last = offset + size >= line_size;
        const std::size_t at = last ? line_size - size : offset;
        const std::optional<WindowNumbers> numbers = read(at, ~std::uint64_t{0} << (offset - at), last);
        if (!numbers) return false;
        offset = last ? line_size : offset + numbers->consumed;
        const std::optional<PartedEnds> ends = part_ends(*numbers, in_own_part);
        if (!ends) return false;
        take(at, *numbers, *ends);
    }
    return in_own_part;
}

// For every number below 128, the 16 bytes of a set of those numbers that
// holds it alone: a winning number goes into the set with one OR.
struct OneHotRows {
    alignas(16) std::uint8_t rows[128][16];
};

constexpr OneHotRows make_one_hot_rows() {
    OneHotRows table{};
    for (unsigned number = 0; number < 128; ++number) table.rows[number][number / 8] = std::uint8_t(1U << (number % 8));
    return table;
}

inline constexpr OneHotRows one_hot = make_one_hot_rows();

}  // namespace tally::window
