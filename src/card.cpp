#include "card.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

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

// Whether the piece that reached `pos` ends there: at the end of the part or
// at white space.
bool ends_piece(std::string_view part, std::size_t pos) {
    return pos == part.size() || part[pos] == ' ' || whitespace_length_at(part, pos) != 0;
}

// Cuts `part` at runs of whitespace and hands the value of every piece, left
// to right, to `take`. A piece is an optional '+' and one or more ASCII
// digits whose value fits in 64 bits; any other piece ends the run.
template <typename Take>
void for_each_number(std::string_view part, NumberList list, Take take) {
    std::uint64_t position = 0;
    std::size_t pos = 0;
    while (pos < part.size()) {
        if (part[pos] == ' ') {
            ++pos;
            continue;
        }
        if (const std::size_t space = whitespace_length_at(part, pos)) {
            pos += space;
            continue;
        }
        ++position;
        const std::size_t start = pos;
        if (part[pos] == '+') ++pos;
        const std::size_t digits = pos;
        std::uint64_t value = 0;
        // Nineteen digits never overflow; from the twentieth on, every step is checked.
        const std::size_t unchecked_end = std::min(part.size(), digits + 19);
        for (unsigned digit = 0; pos < unchecked_end && (digit = digit_value(part[pos])) <= 9; ++pos) {
            value = value * 10 + digit;
        }
        bool too_large = false;
        for (; pos < part.size() && is_digit(part[pos]); ++pos) {
            too_large |= __builtin_mul_overflow(value, 10U, &value);
            too_large |= __builtin_add_overflow(value, digit_value(part[pos]), &value);
        }
        if (pos == digits || !ends_piece(part, pos)) {
            // Continuation bytes never start a space, so stepping bytewise
            // finds the end of the piece.
            while (!ends_piece(part, pos)) ++pos;
            fail_on_piece(list, position, part.substr(start, pos - start),
                          "is not a number (an optional '+' and the digits 0-9 only)");
        }
        if (too_large) {
            fail_on_piece(list, position, part.substr(start, pos - start),
                          "is out of range (the largest number is 18446744073709551615)");
        }
        take(value);
        // The space after a piece is the next piece's separator.
        if (pos < part.size() && part[pos] == ' ') ++pos;
    }
}

// `text` before and after the first `separator`, or nothing if it has none.
std::optional<std::pair<std::string_view, std::string_view>> split_at_first(std::string_view text, char separator) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    return std::pair{text.substr(0, at), text.substr(at + 1)};
}

}  // namespace

std::uint64_t count_matches_plain(std::string_view line) {
    // The label, up to the first ':', is not looked at: cards are known by
    // their position in the deck.
    const auto card_strings = split_at_first(line, ':');
    if (!card_strings) fail("no ':' in card line " + quote(line));

    // The text after the colon is split at its first '|'; the white space
    // around it would be dropped with the empty pieces, so it is not trimmed
    // first.
    const auto card_data_string = split_at_first(card_strings->second, '|');
    if (!card_data_string) fail("no '|' after the ':' in card line " + quote(line));

    // The winning part is read whole before the own part is looked at, so a
    // bad winning number is the one reported when both parts hold one.
    WinningNumbers winning_numbers;
    winning_numbers.part_length = card_data_string->first.size();
    for_each_number(card_data_string->first, NumberList::winning,
                    [&](std::uint64_t number) { add_winning_number(winning_numbers, number); });
    finish_winning_numbers(winning_numbers);
    // An own number is counted every time it occurs, a winning number once.
    MyNumbers my_numbers;
    my_numbers.part_length = card_data_string->second.size();
    for_each_number(card_data_string->second, NumberList::own,
                    [&](std::uint64_t number) { add_own_number(winning_numbers, my_numbers, number); });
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
