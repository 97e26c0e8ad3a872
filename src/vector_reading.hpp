// The reading of the input with AVX2, on processors that have it, beside the
// plain reading that every machine runs and that the vector code is held to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tally {

enum class Reading { plain, vector };

// Whether this build has the vector code, and whether this build and this
// processor can run it.
bool vector_reading_built();
bool vector_reading_available();

// The reading a run uses: the vector code where it is available. The tests
// and the fuzzer switch between the two to hold them to the same results.
extern Reading active_reading;

// Chooses `reading`, or the plain one where the vector code is not available.
void choose_reading(Reading reading);

// The bytes past its data that the reader's buffer keeps readable, for
// scan_blocks_vector.
inline constexpr std::size_t vector_tail_padding = 64;

// Describes the `blocks` blocks of 64 bytes from `data` on, one word a
// block: in `line_feeds` a mask whose bit i tells whether the block's byte i
// is a line feed, in `high_bytes` a word that is not 0 if any of its bytes is
// 0x80 or above (not ASCII). All the blocks' bytes must be readable.
void scan_blocks_vector(const char* data, std::size_t blocks, std::uint64_t* line_feeds, std::uint64_t* high_bytes);

// What count_matches_vector gives for a line it does not read: no match
// count comes near it.
inline constexpr std::uint64_t left_to_plain_reading = ~std::uint64_t{0};

// The match count of a card line: after the label and its ':', the winning
// numbers up to the first '|', the own numbers after that.
// left_to_plain_reading, and nothing reported, if the line has no ':' or no
// '|', or holds anything but spaces and numbers of one to three digits after
// the ':': the plain reading reads it then, and reports what is wrong exactly
// as it always does.
std::uint64_t count_matches_vector(std::string_view line);

}  // namespace tally
