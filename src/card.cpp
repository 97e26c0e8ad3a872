#include "card.hpp"

#include <algorithm>
#include <string>

#include "checked.hpp"
#include "digits.hpp"
#include "failure.hpp"
#include "text.hpp"
#include "winning_numbers.hpp"

namespace tally {

namespace {

enum class NumberList { winning, own };

// Where the part of a list starts in the text after the ':'.
std::size_t part_start(std::string_view text, NumberList list) {
    return list == NumberList::winning ? 0 : text.find('|') + 1;
}

// The place in its part of the piece at `start`: one more than the pieces
// before it, each a run of bytes other than white space.
std::uint64_t piece_position(std::string_view text, NumberList list, std::size_t start) {
    std::uint64_t position = 1;
    std::size_t pos = part_start(text, list);
    while (pos < start) {
        if (const std::size_t space = whitespace_length_at(text, pos)) {
            pos += space;
            continue;
        }
        ++position;
        while (pos < start && whitespace_length_at(text, pos) == 0) ++pos;
    }
    return position;
}

// Where a part of a card line ends: the winning part at the first '|', the
// own part at the end of the line only.
enum class PartEnd { at_bar, at_end_of_line };

// The text of a card line after its ':', and the whole line for diagnostics.
struct CardData {
    std::string_view line;
    std::string_view text;
};

// Whether a piece of the part ends at `pos`: at white space, at the end of
// the line, or at the '|' that ends the winning part.
template <PartEnd part_end>
bool ends_piece(std::string_view text, std::size_t pos) {
    return pos == text.size() || (part_end == PartEnd::at_bar && text[pos] == '|') ||
           whitespace_length_at(text, pos) != 0;
}

[[noreturn]] void fail_without_bar(const CardData& card) {
    fail("no '|' after the ':' in card line " + quote(card.line));
}

// Ends the run for the piece from `start` to `end` of the text after the
// ':'. A bad winning piece is only reported if the line has a '|' after it
// at all: a line without one is reported as that.
[[noreturn]] void fail_on_piece(const CardData& card, NumberList list, std::size_t start, std::size_t end,
                                std::string_view problem) {
    if (list == NumberList::winning && card.text.find('|', end) == std::string_view::npos) fail_without_bar(card);
    std::string message = list == NumberList::winning ? "winning number " : "own number ";
    message += std::to_string(piece_position(card.text, list, start));
    message += ' ';
    message += quote(card.text.substr(start, end - start));
    message += ' ';
    message += problem;
    fail(message);
}

// Ends the run for the piece at `start`, which the common path of read_part
// did not take: every number it could be was taken there, so it is not one.
template <PartEnd part_end>
[[noreturn]] __attribute__((noinline)) void fail_bad_piece(const CardData& card, std::size_t start, NumberList list) {
    // Continuation bytes never start a space, so stepping bytewise finds the
    // end of the piece.
    std::size_t end = start;
    while (!ends_piece<part_end>(card.text, end)) ++end;
    fail_on_piece(card, list, start, end, "is not a number (an optional '+' and the digits 0-9 only)");
}

// Where the number whose first digit is at `first_digit` starts: there, or
// at the '+' before it.
std::size_t number_start_at(std::string_view text, std::size_t first_digit) {
    return first_digit > 0 && text[first_digit - 1] == '+' ? first_digit - 1 : first_digit;
}

// Where the number whose digits end at `end` starts. Found only when a
// diagnostic needs it, so that the common path keeps no start for every
// number.
std::size_t number_start(std::string_view text, std::size_t end) {
    std::size_t first_digit = end;
    while (first_digit > 0 && digit_value(text[first_digit - 1]) <= 9) --first_digit;
    return number_start_at(text, first_digit);
}

// Ends the run for the piece of the number whose digits end at `end`, which
// goes on with bytes that are not white space.
template <PartEnd part_end>
[[noreturn]] __attribute__((noinline)) void fail_bad_number(const CardData& card, std::size_t end, NumberList list) {
    fail_bad_piece<part_end>(card, number_start(card.text, end), list);
}

// Whether the `count` digits at `digits`, more than nineteen, make a number
// that fits in 64 bits; `value` is what they give wrapped around at 2^64.
// The number is high * 10^19 + low, low the value of its last nineteen
// digits, so it fits only if high is 0, or 1 and the number is below 2^64;
// then `value` is the number itself, at least 10^19 if high is 1. A number of
// high 1 that does not fit is below 2 * 10^19 and wraps around once, to below
// 2 * 10^19 - 2^64 < 10^19.
bool long_number_fits(const char* digits, std::size_t count, std::uint64_t value) {
    constexpr std::uint64_t ten_to_19 = 10'000'000'000'000'000'000U;
    std::uint64_t high = 0;
    for (std::size_t i = 0; i < count - 19; ++i) {
        high = high * 10 + digit_value(digits[i]);
        if (high > 1) return false;
    }
    return high == 0 || value >= ten_to_19;
}

// Ends the run for the piece at `start`, whose digits up to `end` do not fit
// in 64 bits: a piece that goes on past them is not a number at all. It does
// not return, but is not declared so, so that a call to it can be the
// caller's last jump.
template <PartEnd part_end>
__attribute__((noinline)) void fail_long_number(const CardData& card, std::size_t start, std::size_t end,
                                                NumberList list) {
    if (!ends_piece<part_end>(card.text, end)) fail_bad_piece<part_end>(card, start, list);
    fail_on_piece(card, list, start, end, "is out of range (the largest number is 18446744073709551615)");
}

// Ends the run unless the number whose digits, more than nineteen, run from
// `first_digit` to `end` and give `value` wrapped around is a number that
// fits.
template <PartEnd part_end>
__attribute__((noinline)) void check_long_number(const CardData& card, std::size_t first_digit, std::size_t end,
                                                 std::uint64_t value, NumberList list) {
    if (!long_number_fits(card.text.data() + first_digit, end - first_digit, value)) {
        fail_long_number<part_end>(card, number_start_at(card.text, first_digit), end, list);
    }
}

// Reads the part that starts at `pos`, cut at runs of white space, and hands
// the value of every piece, left to right, to `take`. Gives the position of
// the '|' that ends the winning part, or the end of the line.
//
// One pass: a number (digits, a '+' before them or not) followed by white
// space, the part's end or the line's end is taken where it is found, and the
// white space after it with it; a number of more than nineteen digits, which
// may not fit, is checked out of line. Any other piece is not a number.
template <PartEnd part_end, typename Take>
std::size_t read_part(const CardData& card, std::size_t pos, NumberList list, Take take) {
    const char* const data = card.text.data();
    const std::size_t size = card.text.size();
    while (pos < size) {
        unsigned digit = digit_value(data[pos]);
        if (digit > 9) {
            // White space between pieces, the end of the part, or a '+'
            // before a digit, which starts a number too. Anything else is
            // not a number.
            if (is_ascii_white_space(static_cast<unsigned char>(data[pos]))) {
                ++pos;
                continue;
            }
            if (part_end == PartEnd::at_bar && data[pos] == '|') return pos;
            if (data[pos] == '+' && (digit = digit_value(data[pos + 1])) <= 9) {
                ++pos;
            } else if (const std::size_t space = whitespace_length_at(card.text, pos)) {
                pos += space;
                continue;
            } else {
                fail_bad_piece<part_end>(card, pos, list);
            }
        }
        // Up to four digits, the most a card usually has, are taken one at a
        // time; past them, eight a step while eight bytes are left, then one
        // at a time again. The byte after the text is not a digit, so a run
        // of digits ends without a check of the text's end. When it ends,
        // `digit` holds what digit_value gives for the byte after it.
        std::uint64_t value = digit;
        const auto take_digit = [&] {
            if ((digit = digit_value(data[++pos])) <= 9) {
                value = value * 10 + digit;
                return true;
            }
            return false;
        };
        if (take_digit() && take_digit() && take_digit()) {
            const std::size_t first_digit = pos - 3;
            for (;;) {
                if (size - pos <= 8) {
                    while (take_digit()) {
                    }
                    break;
                }
                const std::uint64_t values = eight_digit_values(data + pos + 1);
                const std::uint64_t marks = not_digits(values);
                if (marks == 0) {
                    value = value * 100'000'000 + digits_value(values, 8);
                    pos += 8;
                    continue;
                }
                // The digits before the first byte that is not one, and
                // past them that byte.
                if (const unsigned count = leading_digits(marks)) {
                    value = value * powers_of_ten[count] + digits_value(values, count);
                    pos += count;
                }
                digit = digit_value(data[++pos]);
                break;
            }
            // Nineteen digits never overflow; a longer number has wrapped
            // around if it does not fit.
            if (pos - first_digit > 19) [[unlikely]] {
                check_long_number<part_end>(card, first_digit, pos, value, list);
            }
        }
        // The number ends at white space, which goes with it, or at the end of
        // its part or of the line. A space, the common case, is told apart
        // first, by the value the byte gave; one after the end of the text
        // takes the position past it, which ends the loop all the same.
        if (digit == static_cast<unsigned>(' ' - '0')) {
            ++pos;
        } else if (pos < size && (part_end == PartEnd::at_end_of_line || data[pos] != '|')) {
            const std::size_t space = whitespace_length_at(card.text, pos);
            if (space == 0) fail_bad_number<part_end>(card, pos, list);
            pos += space;
        }
        take(value);
    }
    return size;
}

}  // namespace

std::uint64_t count_matches_plain(std::string_view line) {
    // The reading takes the byte after the line as the end of its last
    // number. A line cut out of longer text, with a digit after it, is read
    // from a copy, which has a 0 there.
    if (digit_value(line.data()[line.size()]) <= 9) [[unlikely]] return count_matches_plain(std::string(line));
    // The label, up to the first ':', is not looked at: cards are known by
    // their position in the deck.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) fail("no ':' in card line " + quote(line));
    const CardData card{line, line.substr(colon + 1)};

    // The winning part runs to the first '|' and is read whole before the
    // own part is looked at, so a bad winning number is the one reported
    // when both parts hold one.
    WinningNumbers winning_numbers;
    winning_numbers.part_length = card.text.size();
    const std::size_t bar = read_part<PartEnd::at_bar>(
        card, 0, NumberList::winning, [&](std::uint64_t number) { add_winning_number(winning_numbers, number); });
    if (bar == card.text.size()) fail_without_bar(card);
    finish_winning_numbers(winning_numbers);
    // An own number is counted every time it occurs, a winning number once.
    std::uint64_t match_count = 0;
    read_part<PartEnd::at_end_of_line>(card, bar + 1, NumberList::own, [&](std::uint64_t number) {
        match_count += count_own_number(winning_numbers, number);
    });
    return match_count + count_kept_own_numbers(winning_numbers);
}

void grow_card_table(CardTable& table) {
    // A first block of 1 MiB is mapped, not carved from the heap, so every
    // later growth is a remapping.
    const std::size_t capacity = table.capacity == 0 ? std::size_t{1} << 20 : table.capacity * 2;
    table.cards.reset(resized(table.cards.release(), capacity * sizeof(Card)));
    table.capacity = capacity;
}

}  // namespace tally
