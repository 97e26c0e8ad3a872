// The number kernel of the vector reading: a card line's numbers read with
// AVX2, 64 bytes at a time, on processors that have it.
#pragma once

#include <cstdint>
#include <string_view>

namespace tally {

// What count_matches_vector gives for a line it does not read: no match
// count comes near it.
inline constexpr std::uint64_t left_to_plain_reading = ~std::uint64_t{0};

// The match count of a card line: after the label and its ':', the winning
// numbers up to the first '|', the own numbers after that.
// left_to_plain_reading, and nothing reported, if the line has no ':' or no
// '|', or holds anything but spaces and numbers of one to three digits after
// the ':': the plain reading reads it then, and reports what is wrong exactly
// as it always does. Reads nothing outside the line. Only called where the
// vector reading is available.
std::uint64_t count_matches_vector(std::string_view line);

}  // namespace tally
