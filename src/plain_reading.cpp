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

// A card line: the whole of it, for diagnostics, and its text after the ':'.
struct CardLine {
    std::string_view whole;
    std::string_view after_colon;
};

[[noreturn, gnu::cold]] void fail_without_bar(const CardLine& card);

// Ends the run for the piece of `list` that holds the byte at `at` of the
// text after the ':', which is not a number: it finds the piece again, and
// says whether it is out of range or no number at all.
[[noreturn, gnu::cold]] void fail_on_piece(const CardLine& card, NumberList list, std::size_t at);

// Reads the part that starts at `pos`, cut at runs of white space, and hands
// the value of every piece, left to right, to `on_number`. Gives the position of
// the '|' that ends the winning part, or the end of the line.
//
// One pass: a number (digits, a '+' before them or not) followed by white
// space, the part's end or the line's end is taken where it is found, and the
// white space after it with it. Any other piece ends the run.
template <PartEnd part_end, typename OnNumber>
std::size_t read_part(const CardLine& card, std::size_t pos, OnNumber on_number) {
    constexpr NumberList list = part_end == PartEnd::at_bar ? NumberList::winning : NumberList::own;
    const char* const data = card.after_colon.data();
    const std::size_t size = card.after_colon.size();
    while (pos < size) {
        const char byte = data[pos];
        unsigned digit = digit_value(byte);
        if (digit > 9) {
            // White space between pieces, the end of the part, or a '+'
            // before a digit, which starts a number too. Anything else is
            // not a number.
            if (is_ascii_white_space(static_cast<unsigned char>(byte))) {
                ++pos;
                continue;
            }
            if (part_end == PartEnd::at_bar && byte == '|') return pos;
            if (byte == '+' && (digit = digit_value(data[pos + 1])) <= 9) {
                ++pos;
            } else if (const std::size_t space = whitespace_length_at(card.after_colon, pos)) {
                pos += space;
                continue;
            } else {
                fail_on_piece(card, list, pos);
            }
        }
        const DigitRun number = read_digits(data, size, pos, digit);
        if (!number.fits) [[unlikely]] {
            fail_on_piece(card, list, pos);
        }
        pos = number.end;
        // The number ends at white space, which goes with it, or at the end
        // of its part or of the line. The byte after the text can be read
        // (LineText): a space there takes the position past the end, which
        // ends the loop all the same.
        if (data[pos] == ' ') {
            ++pos;
        } else if (pos < size && (part_end == PartEnd::at_end_of_line || data[pos] != '|')) {
            const std::size_t space = whitespace_length_at(card.after_colon, pos);
            if (space == 0) fail_on_piece(card, list, pos);
            pos += space;
        }
        on_number(number.value);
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
    const CardLine card{line, line.substr(colon + 1)};

    // The winning part runs to the first '|' and is read whole before the
    // own part is looked at, so a bad winning number is the one reported
    // when both parts hold one.
    MatchCounter matches{small_numbers};
    const std::size_t bar =
        read_part<PartEnd::at_bar>(card, 0, [&](std::uint64_t number) { matches.add_winning(number); });
    if (bar == card.after_colon.size()) fail_without_bar(card);
    read_part<PartEnd::at_end_of_line>(card, bar + 1, [&](std::uint64_t number) { matches.add_own(number); });
    return std::move(matches).total();
}

// The diagnostics of a card line. They are cold: each ends the run.
namespace {

void fail_without_bar(const CardLine& card) { fail("no '|' after the ':' in card line " + quote(card.whole)); }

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
Piece piece_at(const CardLine& card, NumberList list, std::size_t at) {
    const std::string_view text = card.after_colon;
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

void fail_on_piece(const CardLine& card, NumberList list, std::size_t at) {
    // A line without a '|' after the ':' is reported as that, whatever its
    // winning part holds.
    if (list == NumberList::winning && card.after_colon.find('|', at) == std::string_view::npos) fail_without_bar(card);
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
