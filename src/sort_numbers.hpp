// Sorting the numbers of a wide card line.
#pragma once

#include <cstdint>
#include <span>

namespace tally {

// Sorts `numbers` ascending: below 256 numbers by a comparison sort, above
// by a radix sort, in time linear in their count.
void sort_numbers(std::span<std::uint64_t> numbers);

}  // namespace tally
