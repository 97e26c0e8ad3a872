// A model of a whole run, written with rules of its own: its own UTF-8
// decoder, its own list of white space, its own cutting into pieces and
// number reading, a binary search of the sorted winning numbers for the
// matches and the cascade worked out in a vector of copies. The tests and the
// fuzzer hold the program to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tally::model {

// One character of a line: its code point and where its bytes lie.
struct Character {
    char32_t code_point;
    std::uint8_t length;  // 1 to 4
    std::size_t offset;
};

// The characters of a line, or the offset of its first byte that does not
// start a well-formed sequence: the shortest form only, no surrogates,
// nothing past U+10FFFF.
struct Decoded {
    std::vector<Character> characters;
    std::optional<std::size_t> error_offset;
};

Decoded decode(std::string_view bytes);

// The 25 code points with the White_Space property.
bool is_white_space(char32_t code_point);

// The line without white space at either end; `line` must be valid UTF-8,
// and `decoded` its characters where the caller has them already.
std::string trimmed(std::string_view line);
std::string trimmed(std::string_view line, const Decoded& decoded);

// What one trimmed line gives: a match count, or the diagnostic of the
// failure it ends the run with (without the program's name and the line).
struct LineResult {
    std::optional<std::uint64_t> match_count;
    std::string diagnostic;
};

LineResult evaluate_line(std::string_view trimmed_line);

// How many entries of `own` occur in `winning`: an own number counts every
// time it occurs, a winning number once.
std::uint64_t match_count(std::vector<std::uint64_t> winning, const std::vector<std::uint64_t>& own);

// The cascade over the match counts, with counts of instances of type
// `Count`: the copies of every card and their total, or the diagnostic of its
// first failure (with the card's line), the copies then as far as it got.
template <typename Count>
struct CascadeResult {
    std::vector<Count> copies;
    Count total = 0;
    std::optional<std::string> failure;
};

template <typename Count = std::uint64_t>
CascadeResult<Count> cascade(const std::vector<std::uint64_t>& match_counts) {
    CascadeResult<Count> result;
    const std::size_t card_count = match_counts.size();
    result.copies.assign(card_count, 1);
    for (std::size_t card = 0; card + 1 < card_count; ++card) {
        const std::string line = "line " + std::to_string(card + 1) + ": ";
        for (std::uint64_t step = 1; step <= match_counts[card]; ++step) {
            if (card + step >= card_count) {
                result.failure = line + "index out of bounds: the len is " + std::to_string(card_count) +
                                 " but the index is " + std::to_string(card_count);
                return result;
            }
            Count& target = result.copies[card + step];
            if (__builtin_add_overflow(target, result.copies[card], &target)) {
                result.failure = line + "attempt to add with overflow";
                return result;
            }
        }
    }
    for (const Count copies : result.copies) {
        if (__builtin_add_overflow(result.total, copies, &result.total)) {
            result.failure = "attempt to add with overflow";
            return result;
        }
    }
    return result;
}

// The deck cut after each line feed; the last line may lack one.
std::vector<std::string_view> lines_of(std::string_view deck);

// What a whole run on `deck` writes and how it ends. The diagnostic is the
// one line on standard error after "<program>: ", without its line feed.
struct RunResult {
    std::string standard_output;
    std::string diagnostic;
    int exit_status = 0;
};

RunResult run(std::string_view deck);

}  // namespace tally::model
