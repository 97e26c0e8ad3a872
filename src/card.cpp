#include "card.hpp"

#include <algorithm>
#include <string>

#include "checked.hpp"
#include "failure.hpp"
#include "text.hpp"
#include "winning_numbers.hpp"

namespace tally {

namespace {

enum class NumberList { winning, own };

[[noreturn]] void fail_on_piece(NumberList list, std::uint64_t position, std::string_view piece,
                                std::string_view problem) {
    std::string message = list == NumberList::winning ? "winning number " : "own number ";
    message += std::to_string(position);
    message += ' ';
    message += quote(piece);
    message += ' ';
    message += problem;
    fail(message);
}

// Above 9 for any byte that is not a digit.
unsigned digit_value(char digit) { return static_cast<unsigned>(static_cast<unsigned char>(digit)) - '0'; }

bool is_digit(char character) { return digit_value(character) <= 9; }

// Where a part of a card line ends: the winning part at the first '|', the
// own part at the end of the line only.
enum class PartEnd { at_bar, at_end_of_line };

// The text of a card line after its ':', and the whole line for diagnostics.
struct CardData {
    std::string_view line;
    std::string_view text;
};

// A bad winning piece is only reported if the line has a '|' after it at
// all: a line without one is reported as that.
void require_bar(const CardData& card, std::size_t from) {
    if (card.text.find('|', from) == std::string_view::npos) {
        fail("no '|' after the ':' in card line " + quote(card.line));
    }
}

// Ends the run for the piece from `start` to `end`, a number past 64 bits.
[[noreturn]] __attribute__((noinline)) void fail_out_of_range(const CardData& card, std::size_t start,
                                                              std::size_t end, NumberList list,
                                                              std::uint64_t position) {
    if (list == NumberList::winning) require_bar(card, end);
    fail_on_piece(list, position, card.text.substr(start, end - start),
                  "is out of range (the largest number is 18446744073709551615)");
}

// A number read on from its twentieth digit: where its digits end, its
// value, and whether that overflowed.
struct LongNumber {
    std::size_t end;
    std::uint64_t value;
    bool too_large;
};

// Goes on with the digits from `pos` on of a number whose digits so far give
// `value`, each step checked. Out of line, and returning its results rather
// than writing through references, so that the common path keeps its value
// in a register.
__attribute__((noinline)) LongNumber more_digits(std::string_view text, std::size_t pos, std::uint64_t value) {
    bool too_large = false;
    for (; pos < text.size() && is_digit(text[pos]); ++pos) {
        too_large |= __builtin_mul_overflow(value, 10U, &value);
        too_large |= __builtin_add_overflow(value, digit_value(text[pos]), &value);
    }
    return {pos, value, too_large};
}

// Ends the run for the piece at `pos`, the `position`-th of its part, which
// the common path of read_part did not take: every number it could be was
// taken there, so it is not one. Its text runs to white space, the end of its
// part or the end of the line.
template <PartEnd part_end>
[[noreturn]] __attribute__((noinline)) void fail_bad_piece(const CardData& card, std::size_t pos, NumberList list,
                                                           std::uint64_t position) {
    const std::string_view text = card.text;
    const std::size_t start = pos;
    // Continuation bytes never start a space, so stepping bytewise finds the
    // end of the piece.
    while (pos < text.size() && !(part_end == PartEnd::at_bar && text[pos] == '|') &&
           whitespace_length_at(text, pos) == 0) {
        ++pos;
    }
    if (list == NumberList::winning) require_bar(card, pos);
    fail_on_piece(list, position, text.substr(start, pos - start),
                  "is not a number (an optional '+' and the digits 0-9 only)");
}

// Reads the part that starts at `pos`, cut at runs of white space, and hands
// the value of every piece, left to right, to `take`. Gives the position of
// the '|' that ends the winning part, or the end of the line.
//
// One pass: a number (digits, a '+' before them or not) followed by white
// space, the part's end or the line's end is taken where it is found, and the
// white space after it with it; digits past the nineteenth, which could
// overflow, are checked out of line. Any other piece is not a number.
template <PartEnd part_end, typename Take>
std::size_t read_part(const CardData& card, std::size_t pos, NumberList list, Take take) {
    const char* const data = card.text.data();
    const std::size_t size = card.text.size();
    std::uint64_t position = 0;
    while (pos < size) {
        const std::size_t start = pos;
        unsigned digit = digit_value(data[pos]);
        // A '+' before a digit starts a number too.
        if (digit > 9 && data[pos] == '+' && pos + 1 < size && (digit = digit_value(data[pos + 1])) <= 9) ++pos;
        if (digit <= 9) {
            // Nineteen digits never overflow: past them, each step is checked.
            const std::size_t unchecked_end = std::min(size, pos + 19);
            std::uint64_t value = digit;
            while (++pos < unchecked_end && (digit = digit_value(data[pos])) <= 9) value = value * 10 + digit;
            bool too_large = false;
            if (pos < size && is_digit(data[pos])) {
                const LongNumber number = more_digits(card.text, pos, value);
                pos = number.end;
                value = number.value;
                too_large = number.too_large;
            }
            // The number ends at white space, which goes with it, or at the
            // end of its part or of the line. A space, the common case, is
            // told apart first.
            const auto take_number = [&](std::size_t space_after) {
                ++position;
                if (too_large) fail_out_of_range(card, start, pos, list, position);
                take(value);
                pos += space_after;
            };
            if (pos < size && data[pos] == ' ') {
                take_number(1);
                continue;
            }
            std::size_t space_after = 0;
            if (pos == size || (part_end == PartEnd::at_bar && data[pos] == '|') ||
                (space_after = whitespace_length_at(card.text, pos)) != 0) {
                take_number(space_after);
                continue;
            }
            pos = start;
        } else if (is_ascii_white_space(static_cast<unsigned char>(data[pos]))) {
            ++pos;
            continue;
        } else if (part_end == PartEnd::at_bar && data[pos] == '|') {
            return pos;
        } else if (const std::size_t space = whitespace_length_at(card.text, pos)) {
            pos += space;
            continue;
        }
        fail_bad_piece<part_end>(card, pos, list, position + 1);
    }
    return size;
}

}  // namespace

std::uint64_t count_matches_plain(std::string_view line) {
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
    if (bar == card.text.size()) fail("no '|' after the ':' in card line " + quote(line));
    finish_winning_numbers(winning_numbers);
    // An own number is counted every time it occurs, a winning number once.
    MyNumbers my_numbers;
    my_numbers.part_length = card.text.size() - bar - 1;
    read_part<PartEnd::at_end_of_line>(card, bar + 1, NumberList::own, [&](std::uint64_t number) {
        add_own_number(winning_numbers, my_numbers, number);
    });
    return count_own_matches(winning_numbers, my_numbers);
}

void grow_card_table(CardTable& table) {
    // A first block of 1 MiB is mapped, not carved from the heap, so every
    // later growth is a remapping.
    const std::size_t capacity = table.capacity == 0 ? std::size_t{1} << 20 : table.capacity * 2;
    table.cards.reset(resized(table.cards.release(), capacity * sizeof(Card)));
    table.capacity = capacity;
}

}  // namespace tally
