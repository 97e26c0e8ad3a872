// Sorting the numbers of a wide card line.
#pragma once

#include <cstdint>
#include <span>

namespace tally {

// Sorts `numbers` ascending: short lists by a comparison sort, long ones by
// a radix sort, in time linear in their count.
void sort_numbers(std::span<std::uint64_t> numbers);

}  // namespace tally
