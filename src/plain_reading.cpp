// The plain reading: the reference that every machine runs, and that reads
// every line the vector reading (vector_reading.cpp) gives up. One pass over
// the text after the ':' takes each number where it finds it and the white
// space after it, finds the '|' on the way and hands each number to the
// match count; a bad piece goes to one cold function, which finds the piece
// again and says what is wrong with it.
#include "plain_reading.hpp"

#include <string>
#include <utility>

#include "digits.hpp"
#include "failure.hpp"
#include "text.hpp"
#include "match_counter.hpp"

namespace tally {

namespace {

enum class NumberList { winning, own };

// Where a part of a card line ends: the winning part at the first '|', the
// own part at the end of the line only.
enum class PartEnd { at_bar, at_end_of_line };

// The text of a card line after its ':', and the whole line for diagnostics.
struct CardData {
    std::string_view line;
    std::string_view text;
};

[[noreturn, gnu::cold]] void fail_without_bar(const CardData& card);

// Ends the run for the piece of `list` that holds the byte at `at` of the
// text after the ':', which is not a number: it finds the piece again, and
// says whether it is out of range or no number at all.
[[noreturn, gnu::cold]] void fail_on_piece(const CardData& card, NumberList list, std::size_t at);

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

// Reads the part that starts at `pos`, cut at runs of white space, and hands
// the value of every piece, left to right, to `take`. Gives the position of
// the '|' that ends the winning part, or the end of the line.
//
// One pass: a number (digits, a '+' before them or not) followed by white
// space, the part's end or the line's end is taken where it is found, and the
// white space after it with it. Any other piece ends the run.
template <PartEnd part_end, typename Take>
std::size_t read_part(const CardData& card, std::size_t pos, Take take) {
    constexpr NumberList list = part_end == PartEnd::at_bar ? NumberList::winning : NumberList::own;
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
                fail_on_piece(card, list, pos);
            }
        }
        // Up to four digits, the most a card usually has, are taken one at a
        // time; past them, eight a step while eight bytes are left, then one
        // at a time again. The run ends at the latest at the byte after the
        // text, which a LineText has and is no digit, so the digits need no
        // check of the text's end. When the run ends, `digit` holds what
        // digit_value gave for the byte after it, and the separator check
        // below tells a space by it, without loading the byte again.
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
                if (const unsigned count = leading_digits(marks)) {
                    value = value * powers_of_ten[count] + digits_value(values, count);
                    pos += count;
                }
                digit = digit_value(data[++pos]);
                break;
            }
            // Nineteen digits never overflow; a longer number has wrapped
            // around if it does not fit.
            if (pos - first_digit > 19 && !long_number_fits(data + first_digit, pos - first_digit, value))
                [[unlikely]] {
                fail_on_piece(card, list, first_digit);
            }
        }
        // The number ends at white space, which goes with it, or at the end
        // of its part or of the line. A space after the end of the text
        // takes the position past it, which ends the loop all the same.
        if (digit == static_cast<unsigned>(' ' - '0')) {
            ++pos;
        } else if (pos < size && (part_end == PartEnd::at_end_of_line || data[pos] != '|')) {
            const std::size_t space = whitespace_length_at(card.text, pos);
            if (space == 0) fail_on_piece(card, list, pos);
            pos += space;
        }
        take(value);
    }
    return size;
}

}  // namespace

std::uint64_t count_matches_plain(LineText line_text, SmallNumberTable& small_numbers) {
    const std::string_view line = line_text.view();
    // The label, up to the first ':', is not looked at: cards are known by
    // their position in the deck.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) fail("no ':' in card line " + quote(line));
    const CardData card{line, line.substr(colon + 1)};

    // The winning part runs to the first '|' and is read whole before the
    // own part is looked at, so a bad winning number is the one reported
    // when both parts hold one.
    MatchCounter matches{small_numbers};
    const std::size_t bar =
        read_part<PartEnd::at_bar>(card, 0, [&](std::uint64_t number) { matches.add_winning(number); });
    if (bar == card.text.size()) fail_without_bar(card);
    read_part<PartEnd::at_end_of_line>(card, bar + 1, [&](std::uint64_t number) { matches.add_own(number); });
    return std::move(matches).total();
}

// The diagnostics of a card line. They are cold: each ends the run.
namespace {

void fail_without_bar(const CardData& card) { fail("no '|' after the ':' in card line " + quote(card.line)); }

// Whether `piece` has the form of a number: an optional '+', then one or more
// of the digits 0-9 and nothing else.
bool is_number_form(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return false;
    for (const char byte : piece) {
        if (digit_value(byte) > 9) return false;
    }
    return true;
}

// A piece of a part, and its place there, counting from 1.
struct Piece {
    std::uint64_t place = 0;
    std::string_view text;
};

// The piece of `list` that holds the byte at `at`, which is not white space.
// Pieces are the runs of bytes other than white space; in the winning part a
// '|' ends them too. Continuation bytes never start a space, so stepping
// bytewise finds a piece's end.
Piece piece_at(const CardData& card, NumberList list, std::size_t at) {
    const std::string_view text = card.text;
    const auto ends_part = [&](std::size_t pos) {
        return pos == text.size() || (list == NumberList::winning && text[pos] == '|');
    };
    const auto ends_piece = [&](std::size_t pos) { return ends_part(pos) || whitespace_length_at(text, pos) != 0; };
    Piece piece;
    std::size_t pos = list == NumberList::winning ? 0 : text.find('|') + 1;
    while (!ends_part(pos)) {
        if (const std::size_t space = whitespace_length_at(text, pos)) {
            pos += space;
            continue;
        }
        const std::size_t start = pos;
        while (!ends_piece(pos)) ++pos;
        ++piece.place;
        piece.text = text.substr(start, pos - start);
        if (pos > at) break;
    }
    return piece;
}

void fail_on_piece(const CardData& card, NumberList list, std::size_t at) {
    // A line without a '|' after the ':' is reported as that, whatever its
    // winning part holds.
    if (list == NumberList::winning && card.text.find('|', at) == std::string_view::npos) fail_without_bar(card);
    const Piece piece = piece_at(card, list, at);
    std::string message = list == NumberList::winning ? "winning number " : "own number ";
    message += std::to_string(piece.place);
    message += ' ';
    message += quote(piece.text);
    message += is_number_form(piece.text) ? " is out of range (the largest number is 18446744073709551615)"
                                          : " is not a number (an optional '+' and the digits 0-9 only)";
    fail(message);
}

}  // namespace

}  // namespace tally
