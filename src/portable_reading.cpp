// The portable reading: a card line's numbers read a window of 64 bytes at a
// time, with the bit masks of window_bits.hpp, where those are built.
//
// The text after the ':' is read window by window. A window's digits,
// spaces and '|' make bit masks of its positions, and the first '|' parts
// the winning numbers from the own numbers. A window that is not
// the line's last ends at its last byte that is not a digit, and the next
// one starts right after it, so no number is cut by a window's edge. From
// the masks:
//   - a byte that is neither a digit, a space nor that '|' sends the line to
//     a second reading of its own, in which ASCII white space, no-break
//     spaces and the '+' before a number part numbers as spaces do
//     (separators_at): read in one pass with them, a typical line cost 70
//     instructions more, read again 2 (callgrind, x86-64);
//   - any other byte, or four digits in a row, means the window is not one
//     this code reads: it gives the line up, and the plain reading reads it
//     again from the ':', so that what is reported about a bad piece, and in
//     which part, is exactly what it reports (a line without a '|' is given
//     up too);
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

#include <bit>
#include <cstring>

#include "window_bits.hpp"
#include "winning_numbers.hpp"

namespace tally {

#if TALLY_WINDOW_CODE

namespace {

// The value at each position of a window: at a number's end, the value of
// its last two digits.
struct WindowValues {
    alignas(16) std::uint8_t at[window::size];
};

// The bytes of the window at `at`, whose digits are `digit`, that part
// numbers as a space does: ASCII white space (tab to carriage return), both
// bytes of a no-break space (0xC2 0xA0), and a '+' that starts a number, with
// a digit after it and none before. At the `edge` of a window
// (window_numbers) the byte after is not known: a 0xC2 or a '+' with no digit
// before it counts there, and the next window reads it again.
TALLY_WINDOW_TARGET window::Separators separators_at(const char* at, std::uint64_t digit, std::uint64_t edge) {
    const std::uint64_t c2 = window::equal_bits(at, '\xC2');
    const std::uint64_t no_break = c2 & (window::equal_bits(at, '\xA0') >> 1 | edge);
    const std::uint64_t signs = window::equal_bits(at, '+') & (digit >> 1 | edge) & ~(digit << 1);
    return window::Separators{window::ascii_white_space_bits(at) | no_break | no_break << 1 | signs,
                              (c2 | signs) & edge};
}

// The numbers of the window at `at` (window_numbers), of which the positions
// in `to_read` are to be read, with their values put in `values` where the
// window is one this code reads; the bytes from at - 1 to at + 63 must be
// readable. Only `with_other_separators` are the bytes that part numbers as
// a space does, other than spaces, looked for; without, a window that holds
// one sets `other_bytes`.
template <bool with_other_separators>
TALLY_WINDOW_TARGET inline std::optional<window::WindowNumbers> read_window(const char* at, std::uint64_t to_read,
                                                                            bool last, WindowValues& values,
                                                                            bool& other_bytes) {
    const std::uint64_t digit = window::digit_bits(at);
    // Without the window code's target, so that window_numbers, which has
    // none, takes it in (with it, it was called: 16 instructions more a
    // typical line); the masks it asks for are made in separators_at.
    const auto other_separators = [&](std::uint64_t edge) {
        other_bytes = true;
        if constexpr (with_other_separators) {
            return separators_at(at, digit, edge);
        } else {
            return window::Separators{0, 0};
        }
    };
    // A window of digits and spaces only has no '|' to look for.
    const std::uint64_t spaces = window::equal_bits(at, ' ');
    const bool digits_and_spaces = !with_other_separators && (~(digit | spaces) & to_read) == 0;
    const std::uint64_t bars = digits_and_spaces ? 0 : window::equal_bits(at, '|');
    const std::optional<window::WindowNumbers> numbers =
        window::window_numbers(digit, spaces, bars, to_read, last, other_separators);
    if (!numbers) return numbers;
    window::digit_pair_values(at, values.at);
    // The pair value of a number of one digit counts a tab before it as a 9:
    // such a number's value is its digit. (Looking the byte before up by its
    // value less '0', which leaves a tab no tens, cost every typical line 8
    // instructions more, on x86-64 and on arm64.)
    if constexpr (with_other_separators) {
        for (std::uint64_t single = numbers->ends & ~(digit << 1); single != 0; single &= single - 1) {
            const int position = std::countr_zero(single);
            values.at[position] = static_cast<std::uint8_t>(at[position] - '0');
        }
    }
    return numbers;
}

// The value of every number at `ends` of the window at `at`, handed to
// `take` in turn; `with_hundreds` says whether some have three digits. The
// masks are gone through a machine word at a time: on i386, stepping the
// 64-bit mask itself cost 161 instructions more a typical line and 902 more
// a three-digit one (qemu-count).
template <bool with_hundreds, typename Take>
TALLY_WINDOW_TARGET inline void take_numbers(const WindowValues& values, std::uint64_t ends, std::uint64_t all_hundreds,
                                             const char* at, Take take) {
    using Word = std::uintptr_t;
    for (unsigned first = 0; first < 64; first += 8 * sizeof(Word)) {
        const auto hundreds = static_cast<Word>(all_hundreds >> first);
        for (auto word = static_cast<Word>(ends >> first); word != 0; word &= word - 1) {
            const int bit = std::countr_zero(word);
            const unsigned position = first + static_cast<unsigned>(bit);
            unsigned value = values.at[position];
            if (with_hundreds && ((hundreds >> bit) & 1) != 0)
                value += 100 * static_cast<unsigned>(at[position - 2] - '0');
            take(value);
        }
    }
}

using window::Bytes;

// The winning numbers of a line: those below 128 as a set of 128 bits in a
// vector, in which the own numbers below 100 are looked up 16 at a time, and
// the others marked in the run's table of small numbers.
class WinningSet {
   public:
    explicit WinningSet(SmallNumberTable& table) : table_(table), line_(table.start_line()) {}

    // Takes the numbers of the window at `at`: adds its winning numbers
    // (all taken before its own numbers are looked up), and gives how many
    // of its own numbers are winning ones.
    TALLY_WINDOW_TARGET unsigned take(const WindowValues& values, const window::WindowNumbers& numbers,
                                      const window::PartedEnds& ends, const char* at) {
        if ((ends.winning & numbers.hundreds) != 0) {
            take_numbers<true>(values, ends.winning, numbers.hundreds, at, [&](unsigned number) TALLY_WINDOW_TARGET {
                if (number < 128) {
                    add_below_128(number);
                } else {
                    table_.mark(number, line_);
                }
            });
        } else {
            take_numbers<false>(values, ends.winning, 0, at,
                                [&](unsigned number) TALLY_WINDOW_TARGET { add_below_128(number); });
        }
        if ((ends.own & numbers.hundreds) != 0) return count_with_hundreds(values, ends.own, numbers.hundreds, at);
        return ends.own != 0 ? count_two_digit(values, ends.own) : 0;
    }

   private:
    TALLY_WINDOW_TARGET void add_below_128(unsigned number) {
        Bytes row;
        std::memcpy(&row, window::one_hot.rows[number], sizeof row);
        below_128_ |= row;
    }

    // How many of the own numbers at `ends`, some of three digits, are
    // winning ones: one lookup each.
    TALLY_WINDOW_TARGET unsigned count_with_hundreds(const WindowValues& values, std::uint64_t ends,
                                                     std::uint64_t hundreds, const char* at) const {
        std::uint8_t below_128[16];
        std::memcpy(below_128, &below_128_, sizeof below_128);
        unsigned matches = 0;
        take_numbers<true>(values, ends, hundreds, at, [&](unsigned number) {
            matches += number < 128 ? (below_128[number / 8] >> (number % 8)) & 1 : table_.is_marked(number, line_);
        });
        return matches;
    }

    // How many of the own numbers at `ends`, all below 100, are winning ones.
    TALLY_WINDOW_TARGET unsigned count_two_digit(const WindowValues& values, std::uint64_t ends) const {
        // A value's bit is bit value % 8 of byte value / 8 of the set; the
        // table repeats after eight bytes, so a value's low four bits find it.
        const Bytes bit_in_byte = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
        const auto found = [&](std::size_t offset) TALLY_WINDOW_TARGET {
            Bytes here;
            std::memcpy(&here, values.at + offset, sizeof here);
            const Bytes set_byte = window::look_up(below_128_, here >> 3);
            const Bytes bit = window::look_up(bit_in_byte, here);
            return Bytes((set_byte & bit) == bit);
        };
        const std::uint64_t in_set = window::bits_of(found(0), found(16), found(32), found(48));
        return static_cast<unsigned>(std::popcount(in_set & ends));
    }

    SmallNumberTable& table_;
    SmallNumberTable::Stamp line_;
    Bytes below_128_{};
};

// The match count of the `size` bytes at `line`, read from `from` on
// (read_windows), or nothing if the line is not one this code reads; a
// window with bytes other than digits, spaces and '|' sets `other_bytes`.
template <bool with_other_separators>
TALLY_WINDOW_TARGET std::optional<std::uint64_t> read_numbers(const char* line, std::size_t size, std::size_t from,
                                                              SmallNumberTable& small_numbers, bool& other_bytes) {
    WinningSet winning{small_numbers};
    std::uint64_t matches = 0;
    WindowValues values;
    const auto read = [&](std::size_t at, std::uint64_t to_read, bool last) TALLY_WINDOW_TARGET {
        return read_window<with_other_separators>(line + at, to_read, last, values, other_bytes);
    };
    const auto take = [&](std::size_t at, const window::WindowNumbers& numbers, const window::PartedEnds& ends)
                          TALLY_WINDOW_TARGET { matches += winning.take(values, numbers, ends, line + at); };
    if (!window::read_windows(size, from, read, take)) return std::nullopt;
    return matches;
}

// The same, for a line with bytes other than digits, spaces and '|': read
// again, with the other separators, in code of its own, which the first
// reading calls only when it has given up.
[[gnu::noinline]] TALLY_WINDOW_TARGET std::optional<std::uint64_t> read_numbers_with_other_separators(
    const char* line, std::size_t size, std::size_t from, SmallNumberTable& small_numbers) {
    bool other_bytes = false;
    return read_numbers<true>(line, size, from, small_numbers, other_bytes);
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
    // The colon: in the first 16 bytes, where a card's label ends, or else
    // further on.
    const unsigned first_colon = window::first_of_16(text, ':');
    const std::size_t colon = first_colon < 16 ? first_colon : line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    bool other_bytes = false;
    const std::optional<std::uint64_t> matches = read_numbers<false>(text, size, colon + 1, small_numbers, other_bytes);
    if (!matches && other_bytes) return read_numbers_with_other_separators(text, size, colon + 1, small_numbers);
    return matches;
}

bool portable_reading_built() { return true; }

#else

bool portable_reading_built() { return false; }

// Without the window code the portable reading is never available, and
// nothing calls this.
std::optional<std::uint64_t> count_matches_portable(std::string_view, SmallNumberTable&) { return std::nullopt; }

#endif

}  // namespace tally
