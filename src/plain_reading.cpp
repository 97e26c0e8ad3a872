// The plain reading: the reference that every machine runs, and that reads
// every line the AVX2 or the portable reading gives up. One pass over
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
#include "winning_numbers.hpp"

namespace tally {

namespace {

// The two parts of a card line after its ':': the winning numbers, which
// end at the first '|', and the own numbers, which end with the line.
enum class Part { winning, own };

// A card line: the whole of it, for diagnostics, and its text after the ':'.
struct CardLine {
    std::string_view whole;
    std::string_view after_colon;
};

[[noreturn, gnu::cold]] void fail_without_bar(const CardLine& card);

// Ends the run for the piece of `part` that holds the byte at `at` of the
// text after the ':', which is not a number: it finds the piece again, and
// says whether it is out of range or no number at all.
[[noreturn, gnu::cold]] void fail_on_piece(const CardLine& card, Part part, std::size_t at);

// Whether the byte at `pos` of `data` is a digit, whose value goes to
// `value`.
inline bool digit_at(const char* data, std::size_t pos, unsigned& value) {
    value = digit_value(data[pos]);
    return value <= 9;
}

// Whether a '+' at `pos` of `data` starts a number: it does when a digit
// follows it, whose value goes to `first_digit`. The byte after the text can
// be read (LineText), and is no digit.
inline bool plus_sign_starts_number(const char* data, std::size_t pos, unsigned& first_digit) {
    return data[pos] == '+' && digit_at(data, pos + 1, first_digit);
}

// Past the number of `part` whose digits end at `end` of the card's text
// after the ':': the number ends at one White_Space character, which goes
// with it, or at the end of its part or of the line; anything else there
// makes the piece no number. The byte after the text can be read (LineText),
// and a space there takes the position one past the end of the text: the one
// step that moves it so far, which ends the part all the same.
template <Part part>
std::size_t past_separator(const CardLine& card, std::size_t end) {
    const char* const data = card.after_colon.data();
    if (data[end] == ' ') return end + 1;
    if (end == card.after_colon.size() || (part == Part::winning && data[end] == '|')) return end;
    const std::size_t space = whitespace_length_at(card.after_colon, end);
    if (space == 0) fail_on_piece(card, part, end);
    return end + space;
}

// Reads `part`, from `pos` on, cut at runs of white space, and hands the
// value of every piece, left to right, to `on_number`. Gives the position of
// the '|' that ends the winning part, or the end of the line. A piece that
// is not a number ends the run.
//
// At each position between pieces a number starts, with a digit or a '+',
// or white space, which is skipped, or the '|' that ends the winning part;
// anything else is a bad piece. A number's digits are read, and the
// separator after them with them. The white space of one byte is looked for
// before the '|' and the '+', the longer kinds after them: taken as one step
// before the '|', white space cost about 190 instructions more a typical
// line on x86-64, and a struct that said where a number starts about 220
// more.
template <Part part, typename OnNumber>
std::size_t read_part(const CardLine& card, std::size_t pos, OnNumber on_number) {
    const char* const data = card.after_colon.data();
    const std::size_t size = card.after_colon.size();
    while (pos < size) {
        unsigned first_digit = 0;
        if (!digit_at(data, pos, first_digit)) {
            const auto byte = static_cast<unsigned char>(data[pos]);
            if (is_ascii_white_space(byte)) {
                ++pos;
                continue;
            }
            if (part == Part::winning && byte == '|') return pos;
            if (!plus_sign_starts_number(data, pos, first_digit)) {
                // The rest of the white space: a character of two or three bytes.
                const std::size_t space = whitespace_length_at(card.after_colon, pos);
                if (space == 0) fail_on_piece(card, part, pos);
                pos += space;
                continue;
            }
            ++pos;
        }
        const DigitRun number = read_digits(data, size, pos, first_digit);
        if (!number.fits) [[unlikely]] {
            fail_on_piece(card, part, pos);
        }
        pos = past_separator<part>(card, number.end);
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
    WinningNumbers winning{small_numbers};
    const std::size_t bar = read_part<Part::winning>(card, 0, [&](std::uint64_t number) { winning.add(number); });
    if (bar == card.after_colon.size()) fail_without_bar(card);
    OwnNumbers own = std::move(winning).own_numbers();
    read_part<Part::own>(card, bar + 1, [&](std::uint64_t number) { own.add(number); });
    return std::move(own).match_count();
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

// The piece of `part` that holds the byte at `at`, which is not white space.
// Pieces are the runs of bytes other than white space; in the winning part a
// '|' ends them too. Continuation bytes never start a space, so stepping
// bytewise finds a piece's end.
Piece piece_at(const CardLine& card, Part part, std::size_t at) {
    const std::string_view text = card.after_colon;
    const auto ends_part = [&](std::size_t pos) {
        return pos == text.size() || (part == Part::winning && text[pos] == '|');
    };
    const auto ends_piece = [&](std::size_t pos) { return ends_part(pos) || whitespace_length_at(text, pos) != 0; };
    Piece piece;
    std::size_t pos = part == Part::winning ? 0 : text.find('|') + 1;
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

void fail_on_piece(const CardLine& card, Part part, std::size_t at) {
    // A line without a '|' after the ':' is reported as that, whatever its
    // winning part holds.
    if (part == Part::winning && card.after_colon.find('|', at) == std::string_view::npos) fail_without_bar(card);
    const Piece piece = piece_at(card, part, at);
    std::string message = part == Part::winning ? "winning number " : "own number ";
    message += std::to_string(piece.place);
    message += ' ';
    message += quote(piece.text);
    message += is_number_form(piece.text) ? " is out of range (the largest number is 18446744073709551615)"
                                          : " is not a number (an optional '+' and the digits 0-9 only)";
    fail(message);
}

}  // namespace

}  // namespace tally
