#include "text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tally {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid sequence that starts at `pos`, or 0 if the bytes
// there do not form one.
std::size_t utf8_sequence_length(const unsigned char* bytes, std::size_t pos, std::size_t size) {
    const unsigned char lead = bytes[pos];
    const std::size_t left = size - pos;
    // The range allowed for the second byte is narrower after some leads:
    // that is what rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) second_low = 0xA0;
        if (lead == 0xED) second_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) second_low = 0x90;
        if (lead == 0xF4) second_high = 0x8F;
    } else {
        return 0;
    }
    if (left < length) return 0;
    if (bytes[pos + 1] < second_low || bytes[pos + 1] > second_high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(bytes[pos + i])) return 0;
    }
    return length;
}

constexpr std::uint64_t high_bits = 0x8080808080808080ULL;

std::uint64_t word_at(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Whether the `words` eight-byte words at `bytes` are all ASCII.
bool all_ascii(const unsigned char* bytes, std::size_t words) {
    std::uint64_t any_high = 0;
    for (std::size_t i = 0; i < words; ++i) any_high |= word_at(bytes + 8 * i);
    return (any_high & high_bits) == 0;
}

}  // namespace

Utf8Error find_utf8_error(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        // Card lines are nearly all ASCII: skip it 32 bytes at a time, and
        // the last 32 bytes of a longer text at once, over bytes seen already.
        if (size - pos >= 32) {
            if (all_ascii(bytes + pos, 4)) {
                pos += 32;
                continue;
            }
        } else if (size >= 32 && all_ascii(bytes + size - 32, 4)) {
            return {};
        }
        // Else go through the next 32 bytes eight at a time while they are
        // ASCII, then character by character.
        const std::size_t stretch_end = pos + std::min<std::size_t>(32, size - pos);
        while (size - pos >= 8 && pos < stretch_end && all_ascii(bytes + pos, 1)) pos += 8;
        while (pos < stretch_end) {
            if (bytes[pos] < 0x80) {
                ++pos;
                continue;
            }
            const std::size_t length = utf8_sequence_length(bytes, pos, size);
            if (length == 0) return {true, pos};
            pos += length;
        }
    }
    return {};
}

std::size_t multibyte_whitespace_length_at(std::string_view text, std::size_t pos) {
    const auto byte_at = [&](std::size_t i) -> unsigned {
        return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0U;
    };
    const unsigned b0 = byte_at(0);
    const unsigned b1 = byte_at(1);
    const unsigned b2 = byte_at(2);
    switch (b0) {
        case 0xC2:  // U+0085 next line, U+00A0 no-break space
            return (b1 == 0x85 || b1 == 0xA0) ? 2 : 0;
        case 0xE1:  // U+1680 ogham space mark
            return (b1 == 0x9A && b2 == 0x80) ? 3 : 0;
        case 0xE2:
            if (b1 == 0x80) {
                // U+2000..U+200A spaces, U+2028, U+2029 separators, U+202F narrow no-break space
                const bool space = (b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF;
                return space ? 3 : 0;
            }
            return (b1 == 0x81 && b2 == 0x9F) ? 3 : 0;  // U+205F medium mathematical space
        case 0xE3:                                      // U+3000 ideographic space
            return (b1 == 0x80 && b2 == 0x80) ? 3 : 0;
        default:
            return 0;
    }
}

std::size_t whitespace_length_before(std::string_view text, std::size_t end) {
    if (end == 0) return 0;
    const auto last = static_cast<unsigned char>(text[end - 1]);
    if (last < 0x80) return whitespace_length_at(text, end - 1);
    // In valid UTF-8 a lead byte never appears inside a sequence, so trying
    // the two possible starts of a multibyte space is unambiguous.
    for (const std::size_t length : {std::size_t{2}, std::size_t{3}}) {
        if (end >= length && multibyte_whitespace_length_at(text, end - length) == length) return length;
    }
    return 0;
}

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = whitespace_length_at(text, begin);
        if (length == 0) break;
        begin += length;
    }
    // Text of white space only trims to the empty text at its start, so that
    // the byte after it is still the text's own.
    if (begin == text.size()) return text.substr(0, 0);
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t length = whitespace_length_before(text, end);
        if (length == 0) break;
        end -= length;
    }
    return text.substr(begin, end - begin);
}

std::string hex_digits(unsigned char byte) {
    static constexpr char digits[] = "0123456789abcdef";
    return {digits[byte >> 4], digits[byte & 0xF]};
}

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// The characters above U+009F that do not show as themselves, in ascending
// order: the format characters (invisible, or changing the direction of the
// text around them), the spaces other than U+0020, the line and paragraph
// separators, the noncharacters of the Basic Multilingual Plane, and every
// default-ignorable code point (fillers, variation selectors, tags and the
// unassigned code points kept for more of them), which a terminal may draw
// as nothing or as a blank.
constexpr CodePointRange hidden_characters[] = {
    {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},
    {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},
    {0x205F, 0x206F},   {0x3000, 0x3000},   {0x3164, 0x3164},   {0xFDD0, 0xFDEF},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0xFFFE, 0xFFFF},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

bool is_noncharacter(char32_t code_point) {
    // The last two code points of every plane, U+FFFE and U+FFFF to U+10FFFE and U+10FFFF.
    return (code_point & 0xFFFE) == 0xFFFE;
}

// Whether a terminal shows the character, one of two or more bytes (so not
// ASCII), as a visible mark of its own, so that the reader of a diagnostic
// sees what the input holds.
bool shows_as_itself(char32_t code_point) {
    // The C1 controls, U+0080 to U+009F.
    if (code_point <= 0x9F) return false;
    if (is_noncharacter(code_point)) return false;
    for (const CodePointRange& range : hidden_characters) {
        if (code_point < range.first) return true;
        if (code_point <= range.last) return false;
    }
    return true;
}

// The code point of the valid sequence of `length` bytes at `bytes`.
char32_t decode(const unsigned char* bytes, std::size_t length) {
    static constexpr unsigned char lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code_point = bytes[0] & lead_bits[length];
    for (std::size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (bytes[i] & 0x3F);
    return code_point;
}

std::string hex_code_point(char32_t code_point) {
    std::string digits;
    do {
        digits.insert(digits.begin(), "0123456789abcdef"[code_point & 0xF]);
        code_point >>= 4;
    } while (code_point != 0);
    return digits;
}

}  // namespace

std::string quote(std::string_view text, std::size_t limit) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::string quoted = "\"";
    std::size_t pos = 0;
    while (pos < text.size() && pos < limit) {
        const unsigned char byte = bytes[pos];
        if (byte == '"' || byte == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(byte);
            ++pos;
        } else if (byte == '\t') {
            quoted += "\\t";
            ++pos;
        } else if (byte == '\r') {
            quoted += "\\r";
            ++pos;
        } else if (byte < 0x20 || byte == 0x7F) {
            quoted += "\\x" + hex_digits(byte);
            ++pos;
        } else if (byte < 0x80) {
            quoted += static_cast<char>(byte);
            ++pos;
        } else if (const std::size_t length = utf8_sequence_length(bytes, pos, text.size()); length == 0) {
            // Input is checked before it is quoted; a stray byte is still shown as a byte.
            quoted += "\\x" + hex_digits(byte);
            ++pos;
        } else {
            const char32_t code_point = decode(bytes + pos, length);
            if (shows_as_itself(code_point)) {
                quoted.append(text.substr(pos, length));
            } else {
                quoted += "\\u{" + hex_code_point(code_point) + "}";
            }
            pos += length;
        }
    }
    quoted += '"';
    if (pos < text.size()) quoted += "...";
    return quoted;
}

}  // namespace tally
