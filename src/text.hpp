// Text rules of a card line: strict UTF-8, the White_Space characters,
// trimming, and quoting input safely inside a diagnostic.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tally {

// Where a byte sequence stops being valid UTF-8.
struct Utf8Error {
    bool found = false;
    std::size_t offset = 0;  // offset of the first byte of the bad sequence
};

// Checks `bytes` as strict UTF-8: overlong forms, surrogates, values past
// U+10FFFF and sequences cut off before their end are all invalid.
Utf8Error find_utf8_error(std::string_view bytes);

std::size_t multibyte_whitespace_length_at(std::string_view text, std::size_t pos);

// The ASCII White_Space characters, space and tab to carriage return, as a
// table by byte: one lookup where two comparisons would be.
inline constexpr auto ascii_white_space = [] {
    std::array<bool, 256> table{};
    table[' '] = true;
    for (unsigned byte = '\t'; byte <= '\r'; ++byte) table[byte] = true;
    return table;
}();

constexpr bool is_ascii_white_space(unsigned char byte) { return ascii_white_space[byte]; }

// The length in bytes of the White_Space character that starts at `pos`, or 0
// if none does. `text` must be valid UTF-8; `pos` may fall inside a
// character, since a continuation byte never starts a space.
inline std::size_t whitespace_length_at(std::string_view text, std::size_t pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) return is_ascii_white_space(byte) ? 1 : 0;
    return multibyte_whitespace_length_at(text, pos);
}

// The length of the White_Space character that ends exactly at `end`, or 0.
std::size_t whitespace_length_before(std::string_view text, std::size_t end);

std::string_view trim_white_space(std::string_view text);

// `text` without its leading and trailing White_Space characters; empty text
// at the start of `text` if it is all white space.
inline std::string_view trim(std::string_view text) {
    // Most lines start with a visible ASCII character and end with one, then
    // a line feed: '!' to DEL, none of them white space.
    if (text.size() >= 2 && text.back() == '\n') {
        const auto visible = [](char byte) { return static_cast<unsigned char>(byte - '!') <= 0x7F - '!'; };
        if (visible(text.front()) && visible(text[text.size() - 2])) return text.substr(0, text.size() - 1);
    }
    return trim_white_space(text);
}

// A byte as two lower-case hexadecimal digits: "1b" for 0x1b.
std::string hex_digits(unsigned char byte);

// `text` in double quotes for a diagnostic. Quotes and backslashes are
// escaped, and so is every character that does not show as itself: the
// controls, the format characters (U+200B, U+202E, U+FEFF, ...), the spaces
// other than U+0020, the line and paragraph separators, the noncharacters
// and the default-ignorable code points (U+3164, U+FE0F, ...), as "\t",
// "\r", "\x1b" or "\u{200b}". Text is quoted up to the first character
// boundary at or after `limit` bytes, and marked with "..." if more follows.
std::string quote(std::string_view text, std::size_t limit = 80);

}  // namespace tally
