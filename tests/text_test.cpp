#include <gtest/gtest.h>

#include <string>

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
    "\x1c",         "\x1d",         "\x1e",         "\x1f",         std::string(1, '\0'),
    "\xc2\x84",     "\xc2\xa1",     "\xe1\xa0\x8e" /* U+180E */,    "\xe2\x80\x8b" /* U+200B */,
    "\xe2\x80\x8c", "\xe2\x80\xa7", "\xe2\x80\xb0", "\xe2\x81\xa0" /* U+2060 */,
    "\xe3\x80\x81", "\xef\xbb\xbf" /* U+FEFF */,    "\xe1\x9a\x81",
};

TEST(WhiteSpace, ExactlyTheTwentyFiveCharactersAreTrimmed) {
    for (const std::string& space : white_space) {
        const std::string text = space + "x" + space + "y" + space + space;
        EXPECT_EQ(trim(text), "x" + space + "y") << testing::PrintToString(space);
        EXPECT_EQ(whitespace_length_at(text, 0), space.size());
    }
    for (const std::string& character : not_white_space) {
        const std::string text = character + "x" + character;
        EXPECT_EQ(trim(text), text) << testing::PrintToString(character);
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
}

TEST(Quote, EscapesWhatCouldBreakTheDiagnosticLine) {
    EXPECT_EQ(quote("Card 1: 1"), "\"Card 1: 1\"");
    EXPECT_EQ(quote(std::string("a\0b\x1b\x7f", 5)), "\"a\\x00b\\x1b\\x7f\"");
    EXPECT_EQ(quote("tab\tcr\r\"q\" \\"), "\"tab\\tcr\\r\\\"q\\\" \\\\\"");
    EXPECT_EQ(quote("nel\xc2\x85 sep\xe2\x80\xa8 nbsp\xc2\xa0"), "\"nel\\u{85} sep\\u{2028} nbsp\xc2\xa0\"");
    EXPECT_EQ(quote("\xc3\xa9t\xc3\xa9"), "\"\xc3\xa9t\xc3\xa9\"");
}

TEST(Quote, CutsLongTextAtACharacterBoundary) {
    EXPECT_EQ(quote("abcdef", 4), "\"abcd\"...");
    EXPECT_EQ(quote("abc\xe2\x82\xac", 4), "\"abc\xe2\x82\xac\"");
    EXPECT_EQ(quote("abc\xe2\x82\xac!", 4), "\"abc\xe2\x82\xac\"...");
    EXPECT_EQ(quote(std::string(1000, '7')).size(), 80U + 2U + 3U);
}

}  // namespace
}  // namespace tally
