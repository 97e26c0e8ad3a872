// A small hashed set of the large winning numbers of one card line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tally {

// Up to `capacity` distinct numbers, each in a slot of a table of twice as
// many, found by a hash of the number: a number is in its home slot or, if
// that was taken, in the first free slot after it (wrapping round at the
// end), so a lookup ends at the number or at a free slot. At most half full,
// a lookup costs a multiplication and one or two comparisons on average,
// where a scan of a list costs one a number held; numbers that all share a
// home slot still cost no more than the scan, `capacity` comparisons.
//
// The slots hold nothing to read until `occupied_` marks them, so they are
// left uninitialised: zeroing them for every line with large numbers cost 68
// instructions a line of twenty-digit numbers. For the same reason a set is
// not copied, which would read them.
class NumberSet {
   public:
    static constexpr std::size_t capacity = 32;
    static constexpr unsigned slot_count = 64;  // one bit each of `occupied_`

    NumberSet() {}  // NOLINT(modernize-use-equals-default): = default would zero the slots
    NumberSet(const NumberSet&) = delete;
    NumberSet& operator=(const NumberSet&) = delete;

    // The slot where the search for `number` starts: the top six bits of the
    // number times 2^64 / golden ratio, which spreads numbers in a row, or in
    // steps, over all the slots.
    static unsigned home_slot(std::uint64_t number) {
        return static_cast<unsigned>((number * 0x9E37'79B9'7F4A'7C15) >> 58);
    }

    bool contains(std::uint64_t number) const { return is_occupied(slot_for(number)); }

    // Adds `number` if the set does not hold it; false, with nothing added,
    // if it is new and the set holds `capacity` numbers already.
    bool insert(std::uint64_t number) {
        const unsigned slot = slot_for(number);
        if (is_occupied(slot)) return true;
        if (size_ == capacity) return false;
        slots_[slot] = number;
        occupied_ |= std::uint64_t{1} << slot;
        ++size_;
        return true;
    }

    std::size_t size() const { return size_; }

    // The numbers held, in the order of their slots.
    std::vector<std::uint64_t> numbers() const {
        std::vector<std::uint64_t> held;
        held.reserve(size_);
        for (unsigned slot = 0; slot < slot_count; ++slot) {
            if (is_occupied(slot)) held.push_back(slots_[slot]);
        }
        return held;
    }

   private:
    bool is_occupied(unsigned slot) const { return ((occupied_ >> slot) & 1) != 0; }

    // The slot that holds `number`, or else the free slot where its search
    // ends, which is where it would go.
    unsigned slot_for(std::uint64_t number) const {
        unsigned slot = home_slot(number);
        while (is_occupied(slot) && slots_[slot] != number) slot = (slot + 1) % slot_count;
        return slot;
    }

    std::array<std::uint64_t, slot_count> slots_;
    std::uint64_t occupied_ = 0;
    std::size_t size_ = 0;
};

}  // namespace tally
