/*
 * Works out what a run on a deck should print, which diagnostic it ends with and its exit status.
 * run cuts the deck into lines and takes them in order through decode, trimmed and evaluate_line,
 * stopping at the first failure. After the last line it hands the collected match counts to
 * cascade. The parsing helpers work on spans of character indexes, and bytes_of turns a span back
 * into bytes for output and diagnostics. evaluate_line does not look at a decoding error, so run
 * has to check for one first. No state is kept between calls.
 */
#include "support/model.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "text.hpp"

namespace tally::model {

Decoded decode(std::string_view bytes) {
    Decoded decoded;
    // No more characters than bytes: one allocation for the whole line.
    decoded.characters.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[pos]);
        std::size_t length = 0;
        char32_t code_point = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1;
            code_point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code_point = lead & 0x1F;
            // Each length sets the least code point that needs it, so that the check after the
            // loop can refuse longer spellings: C0 80 decodes to 0, which is below 0x80.
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code_point = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code_point = lead & 0x07;
            smallest = 0x10000;
        } else {
            decoded.error_offset = pos;
            return decoded;
        }
        // Must come before the continuation bytes are read, as it keeps pos + i inside the line.
        // The subtraction cannot wrap, because pos is below the size here.
        if (bytes.size() - pos < length) {
            decoded.error_offset = pos;
            return decoded;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[pos + i]);
            if ((next & 0xC0) != 0x80) {
                // The offset reported is that of the sequence's first byte, even when a later byte
                // is the bad one.
                decoded.error_offset = pos;
                return decoded;
            }
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            code_point = (code_point << 6) | (next & 0x3F);
        }
        if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
            decoded.error_offset = pos;
            return decoded;
        }
        decoded.characters.push_back({code_point, static_cast<std::uint8_t>(length), pos});
        pos += length;
    }
    return decoded;
}

bool is_white_space(char32_t code_point) {
    // In ascending order, for the binary search.
    static constexpr char32_t white_space[] = {
        0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
        0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
    };
    return std::binary_search(std::begin(white_space), std::end(white_space), code_point);
}

namespace {

// A stretch of a line's characters, first to last (exclusive).
struct Span {
    std::size_t first;
    std::size_t last;
};

// A span of nothing but white space ends up empty, with first moved up to last.
Span trim_span(const std::vector<Character>& characters, Span span) {
    while (span.first < span.last && is_white_space(characters[span.first].code_point)) ++span.first;
    while (span.last > span.first && is_white_space(characters[span.last - 1].code_point)) --span.last;
    return span;
}

std::string_view bytes_of(std::string_view line, const std::vector<Character>& characters, Span span) {
    // An empty span may start at the end of the vector or at index 0, where the lookups below
    // would be out of bounds.
    if (span.first == span.last) return {};
    const std::size_t begin = characters[span.first].offset;
    const std::size_t end = characters[span.last - 1].offset + characters[span.last - 1].length;
    return line.substr(begin, end - begin);
}

// The numbers of a part, cut at white space; on a bad piece, its diagnostic.
std::optional<std::string> read_part(std::string_view line, const std::vector<Character>& characters, Span part,
                                     const char* part_name, std::vector<std::uint64_t>& numbers) {
    std::size_t pos = part.first;
    std::uint64_t position = 0;
    while (pos < part.last) {
        if (is_white_space(characters[pos].code_point)) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        while (pos < part.last && !is_white_space(characters[pos].code_point)) ++pos;
        // Counts pieces from 1 within this part, for the diagnostics.
        ++position;
        // Captures by reference, so it quotes the whole piece only because pos has already reached
        // the piece's end when it is called.
        const auto named = [&] {
            return std::string(part_name) + " number " + std::to_string(position) + " " +
                   quote(bytes_of(line, characters, {start, pos})) + " ";
        };
        std::size_t digit = characters[start].code_point == U'+' ? start + 1 : start;
        // The test for at least one digit is needed because all_of is true for an empty range;
        // without it a lone "+" would read as 0.
        const bool all_digits = digit < pos && std::all_of(characters.begin() + static_cast<std::ptrdiff_t>(digit),
                                                           characters.begin() + static_cast<std::ptrdiff_t>(pos),
                                                           [](Character c) { return c.code_point >= U'0' && c.code_point <= U'9'; });
        if (!all_digits) return named() + "is not a number (an optional '+' and the digits 0-9 only)";
        // Digit by digit, each step checked before it is taken.
        std::uint64_t value = 0;
        for (; digit < pos; ++digit) {
            const std::uint64_t digit_value = characters[digit].code_point - U'0';
            // With value 1844674407370955161, a digit 5 passes and gives exactly UINT64_MAX, while
            // a digit 6 lowers the bound to ...160 and fails.
            if (value > (UINT64_MAX - digit_value) / 10) {
                return named() + "is out of range (the largest number is 18446744073709551615)";
            }
            value = value * 10 + digit_value;
        }
        numbers.push_back(value);
    }
    return std::nullopt;
}

}  // namespace

std::string trimmed(std::string_view line) { return trimmed(line, decode(line)); }

std::string trimmed(std::string_view line, const Decoded& decoded) {
    return std::string(bytes_of(line, decoded.characters, trim_span(decoded.characters, {0, decoded.characters.size()})));
}

LineResult evaluate_line(std::string_view line) {
    const std::vector<Character> characters = decode(line).characters;
    const Span whole{0, characters.size()};
    std::size_t colon = whole.first;
    while (colon < whole.last && characters[colon].code_point != U':') ++colon;
    if (colon == whole.last) return {std::nullopt, "no ':' in card line " + quote(line)};
    const Span data = trim_span(characters, {colon + 1, whole.last});
    // Only the first '|' divides the parts. A later one falls among the own numbers, where
    // read_part reports it as not a number.
    std::size_t bar = data.first;
    while (bar < data.last && characters[bar].code_point != U'|') ++bar;
    if (bar == data.last) return {std::nullopt, "no '|' after the ':' in card line " + quote(line)};
    std::vector<std::uint64_t> winning;
    std::vector<std::uint64_t> own;
    // The winning part is read first, so its diagnostic wins when both parts hold a bad piece. A
    // part without numbers is no failure: "Card 1: |" gives 0 matches.
    if (auto bad = read_part(line, characters, {data.first, bar}, "winning", winning)) return {std::nullopt, *bad};
    if (auto bad = read_part(line, characters, {bar + 1, data.last}, "own", own)) return {std::nullopt, *bad};
    return {match_count(std::move(winning), own), ""};
}

// Takes `winning` by value because it sorts it. Winning {3, 3, 5} and own {3, 3, 7} give 2.
std::uint64_t match_count(std::vector<std::uint64_t> winning, const std::vector<std::uint64_t>& own) {
    // Each own number that is among the winning numbers counts once; sorted,
    // the winning numbers answer that by a binary search.
    std::sort(winning.begin(), winning.end());
    return static_cast<std::uint64_t>(std::count_if(own.begin(), own.end(), [&](std::uint64_t number) {
        return std::binary_search(winning.begin(), winning.end(), number);
    }));
}

// The views point into `deck`, which must outlive them. An empty deck gives no lines, and a final
// line feed adds no empty line after it.
std::vector<std::string_view> lines_of(std::string_view deck) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < deck.size();) {
        const std::size_t line_feed = deck.find('\n', start);
        const std::size_t end = line_feed == std::string_view::npos ? deck.size() : line_feed + 1;
        lines.push_back(deck.substr(start, end - start));
        start = end;
    }
    return lines;
}

RunResult run(std::string_view deck) {
    RunResult result;
    const auto failed = [&](std::string diagnostic) {
        result.diagnostic = std::move(diagnostic);
        result.exit_status = 101;
        return result;
    };
    std::vector<std::uint64_t> match_counts;
    std::uint64_t total_points = 0;
    for (const std::string_view line : lines_of(deck)) {
        // Every line that gets through adds one match count, so the size plus one is the current
        // line's number.
        const std::string at_line = "line " + std::to_string(match_counts.size() + 1) + ": ";
        if (const auto error = decode(line).error_offset) {
            static constexpr char hex[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(line[*error]);
            return failed(at_line + "invalid UTF-8 at byte " + std::to_string(*error + 1) + " of the line (0x" +
                          hex[byte >> 4] + hex[byte & 0xF] + ")");
        }
        const std::string text = trimmed(line);
        // Written before the line is evaluated, so a line that fails from here on is still echoed,
        // while one with invalid UTF-8 is not.
        result.standard_output += "input " + text + "\n";
        const LineResult evaluated = evaluate_line(text);
        if (!evaluated.match_count) return failed(at_line + evaluated.diagnostic);
        const std::uint64_t matches = *evaluated.match_count;
        // 64 matches give 2^63 points, the largest power of two that fits. One more would shift by
        // 64, which is undefined for this type.
        if (matches > 64) return failed(at_line + "attempt to multiply with overflow");
        // Zero is handled apart because matches - 1 would wrap; 4 matches give 8 points.
        const std::uint64_t points = matches == 0 ? 0 : std::uint64_t{1} << (matches - 1);
        if (total_points > UINT64_MAX - points) return failed(at_line + "attempt to add with overflow");
        total_points += points;
        match_counts.push_back(matches);
    }
    const std::string rule = "===================================\n";
    const std::string cards = std::to_string(match_counts.size());
    // Comes before the cascade, so a run that fails there has still printed this block, but not
    // the totals.
    result.standard_output += "\n Ingested " + cards + " Lines\n" + rule;
    const CascadeResult cascaded = cascade(match_counts);
    // No line prefix is added here, since cascade puts one in its diagnostic where a single card
    // is to blame.
    if (cascaded.failure) return failed(*cascaded.failure);
    result.standard_output += "\n Processed " + cards + " Cards\n" + rule + "Total Points: \n" +
                              std::to_string(total_points) + "\nTotal Cards: \n" + std::to_string(cascaded.total) + "\n";
    return result;
}

}  // namespace tally::model
