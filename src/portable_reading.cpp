// The portable reading: a card line's numbers read a window of 64 bytes at a
// time, with the bit masks of window_bits.hpp, where those are built.
//
// The text after the ':' is read window by window. A window's digits,
// spaces and '|' make bit masks of its positions, and the first '|' parts
// the winning numbers from the own numbers. A window that is not
// the line's last ends at its last byte that is not a digit, and the next
// one starts right after it, so no number is cut by a window's edge. From
// the masks:
//   - a byte that is neither a digit, a space nor that '|', or four digits in
//     a row, means the window is not one this code reads: it gives the line
//     up, and the plain reading reads it again from the ':', so that what is
//     reported about a bad piece, and in which part, is exactly what it
//     reports (a line without a '|' is given up too);
//   - a number ends where a digit is not followed by one, and has three
//     digits where the two bytes before its end are digits too;
//   - the value of a number of one or two digits is the pair value stored at
//     its end; one of three adds a hundred times its first digit.
// The numbers are all below 1000. The winning numbers below 128 go into a
// set of 128 bits in a vector, the others into the run's table of small
// numbers. A window whose own numbers all have at most two digits looks all
// of them up at once, with byte shuffles of that vector; any other own
// number is one lookup.
//
// The loads of a window stay inside the line: the last window of a line is
// read from 64 bytes before its end, with the bytes read already masked
// off, and a line shorter than 65 bytes is copied into a buffer of spaces
// first.
#include "portable_reading.hpp"

#include <array>
#include <bit>
#include <cstring>

#include "window_bits.hpp"
#include "winning_numbers.hpp"

namespace tally {

#if TALLY_WINDOW_CODE

namespace {

// What one window of a line's numbers holds, as bit masks of its positions.
struct Window {
    std::uint64_t ends = 0;      // the last digit of a number
    std::uint64_t hundreds = 0;  // the last digit of a number of three digits
    std::uint64_t bars = 0;      // a '|'
    std::size_t consumed = 64;   // the bytes read, when the window is not its line's last
    alignas(16) std::uint8_t values[window::size];  // at an end, the value of its last two digits
};

// Reads the window at `at`, of which the positions in `to_read` are to be
// read; the bytes from at - 1 to at + 63 must be readable, and the byte
// before the first position to read is not a digit. The last window of a
// line ends where the line does; any other is read up to its last byte that
// is not a digit, and a number that may go on past that is left to the next
// window, which starts there (`window.consumed`). So every number read lies
// in its window whole. False if the window holds anything but spaces, '|'
// and numbers of up to three digits.
TALLY_WINDOW_TARGET inline bool read_window(const char* at, std::uint64_t to_read, bool last, Window& window) {
    const std::uint64_t digit = window::digit_bits(at);
    if (!last) {
        // Sixty-four digits in a row are no number this code reads.
        if (~digit == 0) return false;
        const int last_not_digit = 63 - std::countl_zero(~digit);
        to_read = ~std::uint64_t{0} >> (63 - last_not_digit);
        window.consumed = static_cast<std::size_t>(last_not_digit) + 1;
    }
    // The byte before the first position to read is no digit, and what lies
    // before it does not count.
    const std::uint64_t digit_before = digit << 1;
    const std::uint64_t digit_two_before = digit << 2;
    const std::uint64_t digit_after = digit >> 1;
    const std::uint64_t spaces = window::equal_bits(at, ' ');
    window.bars = window::equal_bits(at, '|') & to_read;
    if ((~(digit | spaces | window.bars) & to_read) != 0) return false;
    if ((digit_two_before & digit_before & digit & digit_after & to_read) != 0) return false;
    window.ends = digit & ~digit_after & to_read;
    window.hundreds = window.ends & digit_before & digit_two_before;
    window::digit_pair_values(at, window.values);
    return true;
}

// The value of every number at `ends` of the window at `at`, handed to
// `take` in turn; `with_hundreds` says whether some have three digits. The
// masks are gone through a machine word at a time: on a 32-bit machine a
// step of a 64-bit mask costs twice as much.
template <bool with_hundreds, typename Take>
TALLY_WINDOW_TARGET inline void take_numbers(const Window& window, std::uint64_t ends, const char* at, Take take) {
    using Word = std::uintptr_t;
    for (unsigned first = 0; first < 64; first += 8 * sizeof(Word)) {
        const auto hundreds = static_cast<Word>(window.hundreds >> first);
        for (auto word = static_cast<Word>(ends >> first); word != 0; word &= word - 1) {
            const int bit = std::countr_zero(word);
            const unsigned position = first + static_cast<unsigned>(bit);
            unsigned value = window.values[position];
            if (with_hundreds && ((hundreds >> bit) & 1) != 0) value += 100 * static_cast<unsigned>(at[position - 2] - '0');
            take(value);
        }
    }
}

using window::Bytes;

// For every number below 128, the 16 bytes of a set of those numbers that
// holds it alone.
struct OneHotRows {
    alignas(16) std::uint8_t rows[128][16];
};

constexpr OneHotRows make_one_hot_rows() {
    OneHotRows table{};
    for (unsigned number = 0; number < 128; ++number) table.rows[number][number / 8] = std::uint8_t(1U << (number % 8));
    return table;
}

constexpr OneHotRows one_hot = make_one_hot_rows();

// The winning numbers of a line: those below 128 as a set of 128 bits in a
// vector, in which the own numbers below 100 are looked up 16 at a time, and
// the others marked in the run's table of small numbers.
class WinningSet {
   public:
    explicit WinningSet(SmallNumberTable& table) : table_(table), line_(table.start_line()) {}

    TALLY_WINDOW_TARGET void add(unsigned number) {
        if (number < 128) {
            Bytes row;
            std::memcpy(&row, one_hot.rows[number], sizeof row);
            below_128_ |= row;
        } else {
            table_.mark(number, line_);
        }
    }

    // How many of the own numbers at `ends`, some of three digits, are
    // winning ones: one lookup each.
    TALLY_WINDOW_TARGET unsigned count_with_hundreds(const Window& window, std::uint64_t ends, const char* at) const {
        std::uint8_t below_128[16];
        std::memcpy(below_128, &below_128_, sizeof below_128);
        unsigned matches = 0;
        take_numbers<true>(window, ends, at, [&](unsigned number) {
            matches += number < 128 ? (below_128[number / 8] >> (number % 8)) & 1 : table_.is_marked(number, line_);
        });
        return matches;
    }

    // How many of the own numbers at `ends`, all below 100, are winning ones.
    TALLY_WINDOW_TARGET unsigned count_two_digit(const Window& window, std::uint64_t ends) const {
        // A value's bit is bit value % 8 of byte value / 8 of the set.
        const Bytes bit_in_byte = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const auto found = [&](std::size_t offset) TALLY_WINDOW_TARGET {
            Bytes values;
            std::memcpy(&values, window.values + offset, sizeof values);
            const Bytes set_byte = window::look_up(below_128_, (values >> 3) & 15);
            const Bytes bit = window::look_up(bit_in_byte, values & 7);
            return Bytes((set_byte & bit) == bit);
        };
        const std::uint64_t in_set = window::bits_of(found(0), found(16), found(32), found(48));
        return static_cast<unsigned>(std::popcount(in_set & ends));
    }

   private:
    SmallNumberTable& table_;
    SmallNumberTable::Stamp line_;
    Bytes below_128_{};
};


// The number ends of a window, parted by the first '|' of the line.
struct PartedEnds {
    std::uint64_t winning;
    std::uint64_t own;
};

// The ends of `window` parted into winning and own numbers, where
// `in_own_part` says whether the first '|' came in an earlier window, and
// becomes true at it; nothing if the window holds a second '|', a bad piece.
inline std::optional<PartedEnds> part_ends(const Window& window, bool& in_own_part) {
    if (window.bars == 0) return in_own_part ? PartedEnds{0, window.ends} : PartedEnds{window.ends, 0};
    const std::uint64_t bar = window.bars & (0 - window.bars);
    if (in_own_part || window.bars != bar) return std::nullopt;
    in_own_part = true;
    return PartedEnds{window.ends & (bar - 1), window.ends & ~(bar - 1)};
}

// Reads the `size` bytes at `line` from `from` on, a window at a time:
// winning numbers up to the first '|', own numbers after it: the match
// count, or nothing as soon as a window is not one this code reads, or if
// there is no '|'. The line is at least 65 bytes long and `from` at least 1
// (it follows the ':'), so every window and the byte before it lie in the
// line.
TALLY_WINDOW_TARGET std::optional<std::uint64_t> read_numbers(const char* line, std::size_t size, std::size_t from,
                                                               SmallNumberTable& small_numbers) {
    WinningSet winning{small_numbers};
    bool in_own_part = false;
    std::uint64_t matches = 0;
    Window window;
    for (std::size_t offset = from; offset < size;) {
        // The last window of the line is read from 64 bytes before its end,
        // with the positions read already masked off.
        const bool last = offset + window::size >= size;
        const std::size_t at = last ? size - window::size : offset;
        if (!read_window(line + at, ~std::uint64_t{0} << (offset - at), last, window)) return std::nullopt;
        offset = last ? size : offset + window.consumed;
        const std::optional<PartedEnds> ends = part_ends(window, in_own_part);
        if (!ends) return std::nullopt;
        // The winning numbers of a window are all taken before its own
        // numbers are looked up.
        const auto add = [&](unsigned number) TALLY_WINDOW_TARGET { winning.add(number); };
        if ((ends->winning & window.hundreds) != 0) {
            take_numbers<true>(window, ends->winning, line + at, add);
        } else {
            take_numbers<false>(window, ends->winning, line + at, add);
        }
        if ((ends->own & window.hundreds) != 0) {
            matches += winning.count_with_hundreds(window, ends->own, line + at);
        } else if (ends->own != 0) {
            matches += winning.count_two_digit(window, ends->own);
        }
    }
    if (!in_own_part) return std::nullopt;
    return matches;
}

}  // namespace

TALLY_WINDOW_TARGET std::optional<std::uint64_t> count_matches_portable(std::string_view line,
                                                                         SmallNumberTable& small_numbers) {
    // A line shorter than a window is copied into spaces, which end numbers
    // as its end does.
    char copy[2 * window::size];
    const char* text = line.data();
    std::size_t size = line.size();
    if (size <= window::size) {
        std::memset(copy, ' ', sizeof copy);
        std::memcpy(copy, line.data(), line.size());
        text = copy;
        size = sizeof copy;
    }
    // The colon: in the first window, where a card's label ends, or else
    // further on.
    const std::uint64_t colons = window::equal_bits(text, ':');
    const std::size_t colon = colons != 0 ? static_cast<std::size_t>(std::countr_zero(colons)) : line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return read_numbers(text, size, colon + 1, small_numbers);
}

#else

// Without the window code the portable reading is never available, and
// nothing calls this.
std::optional<std::uint64_t> count_matches_portable(std::string_view, SmallNumberTable&) { return std::nullopt; }

#endif

}  // namespace tally
