// The portable reading: a card line's numbers read 64 bytes at a time, with
// what every processor of the target has (portable_reading.cpp says how).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tally {

class SmallNumberTable;

// Whether this build has the portable reading's code: on x86 and arm64,
// unless it was left out.
bool portable_reading_built();

// The match count of a card line: after the label and its ':', the winning
// numbers up to the first '|', the own numbers after that. Nothing, and
// nothing reported, if the line has no ':' or no '|', or holds anything but
// ASCII white space, no-break spaces and numbers of one to three digits, a
// '+' before them or not, after the ':': the plain reading
// reads it then, and reports what is wrong exactly as it always does. Reads
// nothing outside the line.
std::optional<std::uint64_t> count_matches_portable(std::string_view line, SmallNumberTable& small_numbers);

}  // namespace tally
