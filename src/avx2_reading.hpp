// The AVX2 reading: a card line's numbers read with AVX2, 64 bytes at a
// time, on processors that have it (avx2_reading.cpp says how).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tally {

// The match count of a card line: after the label and its ':', the winning
// numbers up to the first '|', the own numbers after that. Nothing, and
// nothing reported, if the line has no ':' or no '|', or holds anything but
// spaces and numbers of one to three digits after the ':': the plain reading
// reads it then, and reports what is wrong exactly as it always does. Reads
// nothing outside the line. Only called where the AVX2 reading is
// available.
std::optional<std::uint64_t> count_matches_avx2(std::string_view line);

}  // namespace tally
