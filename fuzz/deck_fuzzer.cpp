// libFuzzer target: a whole deck through the program's line checks, the line
// evaluation (with both readings, the plain one and the vector one where the
// processor has it) and the copy cascade, each checked against a plain model that
// owns its rules: its own UTF-8 decoder, its own list of white space, its own
// number reading and its own cascade.
//
// A failed check throws here (failure_throw.cpp) instead of ending the
// process, so one process can try millions of decks; the fuzzer looks for
// crashes, hangs, sanitizer reports and disagreements with the model.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card.hpp"
#include "cascade.hpp"
#include "checked.hpp"
#include "failure.hpp"
#include "failure_throw.hpp"
#include "streams.hpp"
#include "text.hpp"
#include "vector_reading.hpp"

namespace {

using tally::testing::failure_of;

[[noreturn]] void disagree(const char* what, const std::string& detail) {
    std::fprintf(stderr, "model and program disagree on %s: %s\n", what, detail.c_str());
    std::abort();
}

// One character of a line: its code point and where its bytes lie.
struct Character {
    char32_t code_point;
    std::size_t offset;
    std::size_t length;
};

// The characters of `bytes`, or the offset of the first byte that does not
// start a well-formed sequence: the shortest form only, no surrogates,
// nothing past U+10FFFF.
struct Decoded {
    std::vector<Character> characters;
    std::optional<std::size_t> error_offset;
};

Decoded decode(std::string_view bytes) {
    Decoded decoded;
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
        if (bytes.size() - pos < length) {
            decoded.error_offset = pos;
            return decoded;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[pos + i]);
            if ((next & 0xC0) != 0x80) {
                decoded.error_offset = pos;
                return decoded;
            }
            code_point = (code_point << 6) | (next & 0x3F);
        }
        if (code_point < smallest || code_point > 0x10FFFF || (code_point >= 0xD800 && code_point <= 0xDFFF)) {
            decoded.error_offset = pos;
            return decoded;
        }
        decoded.characters.push_back({code_point, pos, length});
        pos += length;
    }
    return decoded;
}

// The 25 code points with the White_Space property.
bool is_white_space(char32_t code_point) {
    static constexpr char32_t white_space[] = {
        0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
        0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
    };
    return std::find(std::begin(white_space), std::end(white_space), code_point) != std::end(white_space);
}

// The characters of `characters` from `first` to `last` (exclusive) without
// white space at either end, as indices.
std::pair<std::size_t, std::size_t> trimmed_range(const std::vector<Character>& characters, std::size_t first,
                                                  std::size_t last) {
    while (first < last && is_white_space(characters[first].code_point)) ++first;
    while (last > first && is_white_space(characters[last - 1].code_point)) --last;
    return {first, last};
}

std::string text_of(std::string_view bytes, const std::vector<Character>& characters, std::size_t first,
                    std::size_t last) {
    if (first == last) return "";
    const std::size_t begin = characters[first].offset;
    const std::size_t end = characters[last - 1].offset + characters[last - 1].length;
    return std::string(bytes.substr(begin, end - begin));
}

// What the model expects of one trimmed line: a match count, or the start and
// the end of the diagnostic.
struct Expected {
    std::optional<std::uint64_t> match_count;
    std::string diagnostic_start;
    std::string diagnostic_end;
};

// The numbers of the characters from `first` to `last`, cut at white space;
// on a bad piece, the diagnostic it must give.
std::optional<Expected> read_numbers(const std::vector<Character>& characters, std::size_t first, std::size_t last,
                                     const char* part_name, std::vector<std::uint64_t>& numbers) {
    std::size_t pos = first;
    std::uint64_t position = 0;
    while (pos < last) {
        if (is_white_space(characters[pos].code_point)) {
            ++pos;
            continue;
        }
        std::u32string piece;
        while (pos < last && !is_white_space(characters[pos].code_point)) piece += characters[pos++].code_point;
        ++position;
        const std::string named = std::string(part_name) + " number " + std::to_string(position) + " \"";
        std::size_t digits_from = piece[0] == U'+' ? 1 : 0;
        const bool all_digits =
            piece.size() > digits_from && std::all_of(piece.begin() + static_cast<std::ptrdiff_t>(digits_from),
                                                      piece.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
        if (!all_digits)
            return Expected{std::nullopt, named, "is not a number (an optional '+' and the digits 0-9 only)"};
        // The value digit by digit, in 128 bits, so that a value past 64 bits is seen.
        unsigned __int128 value = 0;
        bool too_large = false;
        for (; digits_from < piece.size(); ++digits_from) {
            value = value * 10 + (piece[digits_from] - U'0');
            if (value > UINT64_MAX) too_large = true;
            if (too_large) value = UINT64_MAX;
        }
        if (too_large)
            return Expected{std::nullopt, named, "is out of range (the largest number is 18446744073709551615)"};
        numbers.push_back(static_cast<std::uint64_t>(value));
    }
    return std::nullopt;
}

Expected model_line(const std::vector<Character>& characters, std::size_t first, std::size_t last) {
    std::size_t colon = first;
    while (colon < last && characters[colon].code_point != U':') ++colon;
    if (colon == last) return {std::nullopt, "no ':' in card line \"", ""};
    const auto [data_first, data_last] = trimmed_range(characters, colon + 1, last);
    std::size_t bar = data_first;
    while (bar < data_last && characters[bar].code_point != U'|') ++bar;
    if (bar == data_last) return {std::nullopt, "no '|' after the ':' in card line \"", ""};
    std::vector<std::uint64_t> winning;
    std::vector<std::uint64_t> own;
    if (auto bad = read_numbers(characters, data_first, bar, "winning", winning)) return *bad;
    if (auto bad = read_numbers(characters, bar + 1, data_last, "own", own)) return *bad;
    std::uint64_t count = 0;
    for (const std::uint64_t number : own) {
        for (const std::uint64_t candidate : winning) {
            if (candidate == number) {
                ++count;
                break;
            }
        }
    }
    return {count, "", ""};
}

bool starts_with(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The cascade worked out the plain way: the copies of every card, or the
// diagnostic of its first failure.
struct CascadeResult {
    std::vector<std::uint64_t> copies;
    std::uint64_t total = 0;
    std::optional<std::string> failure;
};

CascadeResult model_cascade(const std::vector<std::uint64_t>& match_counts) {
    CascadeResult result;
    const std::size_t card_count = match_counts.size();
    result.copies.assign(card_count, 1);
    for (std::size_t card = 0; card + 1 < card_count; ++card) {
        for (std::uint64_t step = 1; step <= match_counts[card]; ++step) {
            const std::string line = "line " + std::to_string(card + 1) + ": ";
            if (card + step >= card_count) {
                result.failure = line + "index out of bounds: the len is " + std::to_string(card_count) +
                                 " but the index is " + std::to_string(card_count);
                return result;
            }
            std::uint64_t& target = result.copies[card + step];
            if (target > UINT64_MAX - result.copies[card]) {
                result.failure = line + "attempt to add with overflow";
                return result;
            }
            target += result.copies[card];
        }
    }
    for (const std::uint64_t copies : result.copies) {
        if (result.total > UINT64_MAX - copies) {
            result.failure = "attempt to add with overflow";
            return result;
        }
        result.total += copies;
    }
    return result;
}

// The deck cut after each line feed; the last line may lack one.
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

// The deck's lines as the line reader gives them, over a pipe and with a
// buffer small enough to move its data and to grow, with either reading: they
// must be `lines`, and a line with a byte of 0x80 or above must never be
// called ASCII.
void check_line_reader(std::string_view deck, const std::vector<std::string_view>& lines) {
    for (const tally::Reading reading : {tally::Reading::plain, tally::Reading::vector}) {
        if (reading == tally::Reading::vector && !tally::vector_reading_available()) continue;
        tally::choose_reading(reading);
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0) std::abort();
        // Decks are at most a few KiB, far less than a pipe holds.
        if (::write(pipe_ends[1], deck.data(), deck.size()) != static_cast<ssize_t>(deck.size())) std::abort();
        ::close(pipe_ends[1]);
        tally::LineReader reader = tally::open_line_reader(pipe_ends[0], 64 + deck.size() % 61);
        for (const std::string_view expected : lines) {
            const std::string_view line = tally::read_line(reader);
            if (line != expected) disagree("the reader's lines", std::string(expected));
            const bool ascii = std::all_of(line.begin(), line.end(),
                                           [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
            if (reader.line_is_ascii && !ascii) disagree("the reader's ASCII", std::string(line));
        }
        if (!tally::read_line(reader).empty()) disagree("the reader's end", std::string(deck));
        ::close(pipe_ends[0]);
    }
    tally::choose_reading(tally::Reading::vector);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view deck(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = lines_of(deck);
    check_line_reader(deck, lines);
    tally::CardTable cards;
    std::vector<std::uint64_t> match_counts;
    for (const std::string_view line : lines) {
        const Decoded decoded = decode(line);
        const tally::Utf8Error error = tally::find_utf8_error(line);
        if (error.found != decoded.error_offset.has_value() || (error.found && error.offset != *decoded.error_offset)) {
            disagree("UTF-8", std::string(line));
        }
        if (error.found) return 0;

        const auto [first, last] = trimmed_range(decoded.characters, 0, decoded.characters.size());
        const std::string trimmed = text_of(line, decoded.characters, first, last);
        if (tally::trim(line) != trimmed) disagree("trimming", std::string(line));

        // Both readings, each held to the model, and to each other's diagnostic.
        const Expected expected = model_line(decoded.characters, first, last);
        std::uint64_t match_count = 0;
        std::optional<std::string> plain_failure;
        for (const tally::Reading reading : {tally::Reading::plain, tally::Reading::vector}) {
            if (reading == tally::Reading::vector && !tally::vector_reading_available()) continue;
            const auto failure = failure_of([&] { match_count = tally::count_matches(trimmed, reading); });
            if (reading == tally::Reading::plain) plain_failure = failure;
            if (failure != plain_failure) disagree("the two readings' diagnostics", trimmed);
            if (expected.match_count) {
                if (failure) disagree("a good line", trimmed + " -> " + *failure);
                if (match_count != *expected.match_count) disagree("the match count", trimmed);
            } else if (!failure || !starts_with(*failure, expected.diagnostic_start) ||
                       !ends_with(*failure, expected.diagnostic_end)) {
                disagree("a bad line", trimmed + " -> " + failure.value_or("no failure"));
            }
        }
        if (!expected.match_count) return 0;
        const auto points_failure = failure_of([&] { tally::get_points(match_count); });
        if (points_failure.has_value() != (match_count > 64)) disagree("the points", std::to_string(match_count));
        if (points_failure) return 0;
        tally::append_card(cards, match_count);
        match_counts.push_back(match_count);
    }

    const CascadeResult model = model_cascade(match_counts);
    // The copies of every card, where the cascade gets through, and the total.
    std::vector<std::uint64_t> copies;
    const auto cascade_failure = failure_of(
        [&] { tally::distribute_copies(cards, [&](std::uint64_t card_copies) { copies.push_back(card_copies); }); });
    if (!cascade_failure && copies != model.copies) disagree("the copies", std::to_string(copies.size()) + " cards");
    std::uint64_t total = 0;
    const auto failure = failure_of([&] { total = tally::total_card_copies(cards); });
    if (failure != model.failure) disagree("the cascade's failure", failure.value_or("none"));
    if (!failure && total != model.total) disagree("the total of copies", std::to_string(total));
    return 0;
}
