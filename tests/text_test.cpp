#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "text.hpp"

namespace tally {
namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
    std::size_t offset;  // of the bad sequence, when invalid
};

TEST(Utf8, AcceptsWellFormedAndRejectsEveryKindOfMalformedSequence) {
    const std::string ascii_run = "Card 1: 1 2 3 | 4 5 6";
    const Utf8Case cases[] = {
        {"empty", "", true, 0},
        {"ascii", ascii_run + "\n", true, 0},
        {"two, three and four bytes", "\xc2\xa0 \xe2\x80\x83 \xf0\x9f\x83\x8f", true, 0},
        {"last scalar values around the surrogates", "\xed\x9f\xbf\xee\x80\x80", true, 0},
        {"largest scalar value", "\xf4\x8f\xbf\xbf", true, 0},
        {"nul byte", std::string("a\0b", 3), true, 0},
        {"lone continuation byte", "ab\x80", false, 2},
        {"overlong two bytes", "\xc0\x80", false, 0},
        {"overlong two bytes, highest", "\xc1\xbf", false, 0},
        {"overlong three bytes", "\xe0\x80\xaf", false, 0},
        {"overlong four bytes", "\xf0\x8f\xbf\xbf", false, 0},
        {"surrogate", "x\xed\xa0\x80", false, 1},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false, 0},
        {"lead byte F5", "\xf5\x80\x80\x80", false, 0},
        {"byte FF", "\xff", false, 0},
        {"cut off before a line feed", "\xe2\x80\n", false, 0},
        {"cut off at the end", "ok \xf0\x9f\x83", false, 3},
        {"bad byte after the eight-byte fast path", ascii_run + "\xfe", false, ascii_run.size()},
        {"bad continuation inside a sequence", "\xe2\x28\xa1", false, 0},
    };
    for (const Utf8Case& c : cases) {
        const Utf8Error error = find_utf8_error(c.bytes);
        EXPECT_EQ(error.found, !c.valid) << c.name;
        if (!c.valid) {
            EXPECT_EQ(error.offset, c.offset) << c.name;
        }
    }
}

// The check skips ASCII a word and several words at a time: a bad byte, or a
// good character, must be seen at every offset from those steps.
TEST(Utf8, FindsTheBadByteAtEveryOffsetOfALongLine) {
    for (std::size_t offset = 0; offset <= 80; ++offset) {
        const std::string before(offset, 'a');
        const std::string after(80 - offset, 'b');
        const Utf8Error lone = find_utf8_error(before + "\x80" + after);
        EXPECT_TRUE(lone.found) << offset;
        EXPECT_EQ(lone.offset, offset);
        // A euro sign, valid, then a bad byte at the end of the line.
        const Utf8Error at_end = find_utf8_error(before + "\xe2\x82\xac" + after + "\xff");
        EXPECT_TRUE(at_end.found) << offset;
        EXPECT_EQ(at_end.offset, 83U) << offset;
        EXPECT_FALSE(find_utf8_error(before + "\xe2\x82\xac" + after).found) << offset;
    }
}

// The 25 characters with the White_Space property, in UTF-8.
const std::string white_space[] = {
    "\t",           "\n",           "\v",           "\f",           "\r",           " ",
    "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81", "\xe2\x80\x82",
    "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86", "\xe2\x80\x87", "\xe2\x80\x88",
    "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8", "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f",
    "\xe3\x80\x80",
};

// Characters that look like space or are invisible, but are not White_Space.
const std::string not_white_space[] = {
    "\x08",         "\x0e",         "\x1c",         "\x1d",         "\x1e",         "\x1f",
    "\x7f",         "!",            std::string(1, '\0'),
    "\xc2\x84",     "\xc2\xa1",     "\xe1\xa0\x8e" /* U+180E */,    "\xe2\x80\x8b" /* U+200B */,
    "\xe2\x80\x8c", "\xe2\x80\xa7", "\xe2\x80\xb0", "\xe2\x81\xa0" /* U+2060 */,
    "\xe3\x80\x81", "\xef\xbb\xbf" /* U+FEFF */,    "\xe1\x9a\x81",
    // The lead bytes of white space, with other bytes after them.
    "\xe3\x81\x82" /* U+3042 */, "\xe1\x9b\x80" /* U+16C0 */, "\xe2\x82\xac" /* U+20AC */,
};

// Each text is trimmed as it is and as a line that ends in a line feed, the
// way the reader gives lines.
TEST(WhiteSpace, ExactlyTheTwentyFiveCharactersAreTrimmed) {
    for (const std::string& space : white_space) {
        const std::string text = space + "x" + space + "y" + space + space;
        EXPECT_EQ(trim(text), "x" + space + "y") << testing::PrintToString(space);
        EXPECT_EQ(trim(text + "\n"), "x" + space + "y") << testing::PrintToString(space);
        EXPECT_EQ(trim("x" + space + "\n"), "x") << testing::PrintToString(space);
        EXPECT_EQ(trim(space + "x\n"), "x") << testing::PrintToString(space);
        EXPECT_EQ(whitespace_length_at(text, 0), space.size());
    }
    for (const std::string& character : not_white_space) {
        const std::string text = character + "x" + character;
        EXPECT_EQ(trim(text), text) << testing::PrintToString(character);
        EXPECT_EQ(trim(text + "\n"), text) << testing::PrintToString(character);
        EXPECT_EQ(whitespace_length_at(text, 0), 0U) << testing::PrintToString(character);
    }
}

TEST(WhiteSpace, TrimHandlesLineEndsAndTextThatIsAllSpace) {
    EXPECT_EQ(trim("Card 1: 1 | 1\r\n"), "Card 1: 1 | 1");
    EXPECT_EQ(trim(" \t A:  1 |  2 \t\n"), "A:  1 |  2");
    EXPECT_EQ(trim("\n"), "");
    EXPECT_EQ(trim(" \xe3\x80\x80\xc2\xa0\r\n"), "");
    EXPECT_EQ(trim(""), "");
    // A trailing byte that only ends a multibyte space is not a space on its own.
    EXPECT_EQ(trim("a\xc3\xa0"), "a\xc3\xa0");
    EXPECT_EQ(trim("a\xe2\x82\xa0"), "a\xe2\x82\xa0");
    // Nothing ends before the start of a text.
    EXPECT_EQ(whitespace_length_before(" ", 0), 0U);
    EXPECT_EQ(whitespace_length_before(" ", 1), 1U);
}

// UTF-8 for one code point, written out here rather than taken from the code under test.
std::string utf8(char32_t code_point) {
    std::string bytes;
    if (code_point < 0x80) {
        bytes += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
        bytes += static_cast<char>(0xC0 | (code_point >> 6));
        bytes += static_cast<char>(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        bytes += static_cast<char>(0xE0 | (code_point >> 12));
        bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (code_point >> 18));
        bytes += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    return bytes;
}

TEST(Quote, EscapesQuotesBackslashesAndControlBytes) {
    EXPECT_EQ(quote("Card 1: 1"), "\"Card 1: 1\"");
    EXPECT_EQ(quote(std::string("a\0b\x1b\x7f\x1f\n", 7)), "\"a\\x00b\\x1b\\x7f\\x1f\\x0a\"");
    EXPECT_EQ(quote("tab\tcr\r\"q\" \\"), "\"tab\\tcr\\r\\\"q\\\" \\\\\"");
    const std::string shown = "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x83\x8f";
    EXPECT_EQ(quote(shown), "\"" + shown + "\"");
    // Bytes that are not UTF-8 (a stray continuation byte, a lead byte cut
    // short, a byte no UTF-8 has) are shown as bytes, and what follows them
    // as itself.
    EXPECT_EQ(quote("a\x80" "b\xe2\x82!\xff"), "\"a\\x80b\\xe2\\x82!\\xff\"");
}

// Every character that would not show as itself is escaped as \u{...}: the
// ends of each range, and the characters just outside it, which are kept.
TEST(Quote, EscapesEveryCharacterThatDoesNotShowAsItself) {
    const std::vector<std::pair<char32_t, char32_t>> hidden = {
        {0x80, 0x9F},         // C1 controls
        {0xA0, 0xA0},         // no-break space
        {0xAD, 0xAD},         // soft hyphen
        {0x600, 0x605},       // Arabic number signs
        {0x61C, 0x61C},       // Arabic letter mark
        {0x6DD, 0x6DD},       {0x70F, 0x70F}, {0x890, 0x891}, {0x8E2, 0x8E2},
        {0x1680, 0x1680},     // ogham space mark
        {0x180E, 0x180E},     // Mongolian vowel separator
        {0x2000, 0x200A},     // spaces
        {0x200B, 0x200F},     // zero width space, joiners, direction marks
        {0x2028, 0x2029},     // line and paragraph separators
        {0x202A, 0x202E},     // direction embeddings and overrides
        {0x202F, 0x202F},     // narrow no-break space
        {0x205F, 0x205F},     // medium mathematical space
        {0x2060, 0x2064},     // word joiner, invisible operators
        {0x2066, 0x206F},     // direction isolates, deprecated format characters
        {0x3000, 0x3000},     // ideographic space
        {0xFDD0, 0xFDEF},     // noncharacters
        {0xFEFF, 0xFEFF},     // zero width no-break space, byte order mark
        {0xFFF9, 0xFFFB},     // interlinear annotation
        {0xFFFE, 0xFFFF},     // noncharacters
        {0x110BD, 0x110BD},   {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0x1FFFE, 0x1FFFF},   {0x10FFFE, 0x10FFFF},
        {0xE0001, 0xE0001},   {0xE0020, 0xE007F},  // tags
        // Every range of the code points that are default-ignorable.
        {0x00AD, 0x00AD},     {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180D},     {0x180E, 0x180E},   {0x180F, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x2064},     {0x2065, 0x2065},   {0x2066, 0x206F},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},
        {0xFEFF, 0xFEFF},     {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0000},   {0xE0001, 0xE0001}, {0xE0002, 0xE001F}, {0xE0020, 0xE007F}, {0xE0080, 0xE00FF},
        {0xE0100, 0xE01EF},   {0xE01F0, 0xE0FFF},
    };
    // The character between two letters, so that a wrong length would show too.
    const auto framed = [](const std::string& middle) {
        std::string text = "x";
        text.append(middle).append("y");
        return text;
    };
    const auto quoted_frame = [&](const std::string& middle) {
        std::string text = "\"";
        text.append(framed(middle)).append("\"");
        return text;
    };
    for (const auto& [first, last] : hidden) {
        for (const char32_t code_point : {first, last}) {
            std::ostringstream escape;
            escape << "\\u{" << std::hex << static_cast<unsigned>(code_point) << "}";
            EXPECT_EQ(quote(framed(utf8(code_point))), quoted_frame(escape.str())) << escape.str();
        }
    }
    // The neighbours of the hidden ranges, where they show.
    const char32_t shown[] = {0xA1,    0xAC,    0xAE,   0x34E,  0x350,   0x5FF,   0x606,   0x61B,   0x61D,
                              0x115E,  0x1161,  0x167F, 0x1681, 0x17B3,  0x17B6,  0x180A,  0x1810,  0x2010,
                              0x2027,  0x2030,  0x205E, 0x2070, 0x2FFF,  0x3001,  0x3163,  0x3165,  0xFDCF,
                              0xFDF0,  0xFDFF,  0xFE10, 0xFEFE, 0xFF00,  0xFF9F,  0xFFA1,  0xFFEF,  0xFFFC,
                              0xFFFD,  0x1FFFD, 0x20000, 0xDFFFD, 0xE1000, 0x10FFFD};
    for (const char32_t code_point : shown) {
        EXPECT_EQ(quote(framed(utf8(code_point))), quoted_frame(utf8(code_point)))
            << std::hex << static_cast<unsigned>(code_point);
    }
}

TEST(Quote, CutsLongTextAtACharacterBoundary) {
    EXPECT_EQ(quote("abcdef", 4), "\"abcd\"...");
    EXPECT_EQ(quote("abc\xe2\x82\xac", 4), "\"abc\xe2\x82\xac\"");
    EXPECT_EQ(quote("abc\xe2\x82\xac!", 4), "\"abc\xe2\x82\xac\"...");
    EXPECT_EQ(quote(std::string(1000, '7')).size(), 80U + 2U + 3U);
}

}  // namespace
}  // namespace tally
