// Counting the matches of one card line: how many of its own numbers are
// among its winning numbers, at a cost that grows with the length of the
// line, not with the product of its two lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <variant>
#include <vector>

namespace tally {

// Numbers below this are looked up in a table: a typical card's numbers all
// are, and a table is the cheapest lookup there is. Every number of up to
// three digits is one.
inline constexpr std::uint64_t small_number_limit = 1024;

// The small winning numbers of the line being read, in a table that the run
// keeps from line to line (8 KiB): a number is one if its entry holds the
// line's stamp, so a line starts without clearing anything, and each of its
// numbers costs a store or a comparison. Every line takes the next stamp, and
// 64 bits of them never come round again; the entries start at 0, which no
// line has.
struct SmallNumberTable {
    std::array<std::uint64_t, small_number_limit> stamps{};
    std::uint64_t last_stamp = 0;
};

// Up to `capacity` distinct numbers, each in a slot of a table of twice as
// many, found by a hash of the number: a number is in its home slot or, if
// that was taken, in the first free slot after it (wrapping round at the
// end), so a lookup ends at the number or at a free slot. At most half full,
// a lookup costs a multiplication and one or two comparisons on average,
// where a scan of a list costs one a number held; numbers that all share a
// home slot still cost no more than the scan, `capacity` comparisons.
class NumberSet {
   public:
    static constexpr std::size_t capacity = 32;
    static constexpr unsigned slot_count = 64;  // one bit each of `occupied_`

    // The slots hold nothing to read until `occupied_` marks them, so they
    // are left uninitialised (a set is made for each line with large numbers).
    NumberSet() {}  // NOLINT(modernize-use-equals-default): = default would zero the slots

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
    std::vector<std::uint64_t> numbers() const;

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

// The winning numbers of `small_number_limit` or more of one line, with the
// own numbers looked up in them, in one of two states:
//   - HashedNumbers: up to `NumberSet::capacity` distinct winning numbers,
//     in which every own number is looked up as it comes;
//   - SortedLists: past that, all of them, with the own numbers kept until
//     the line is read, when both lists are sorted and merged, at a cost a
//     number that does not grow with the lists.
class LargeNumbers {
   public:
    // Out of line: inline, their code takes registers from the reading of a
    // line of small numbers, which then costs more instructions.
    LargeNumbers();
    ~LargeNumbers();

    void add_winning(std::uint64_t number);
    void add_own(std::uint64_t number);
    // The own numbers that are winning numbers, once all are added.
    std::uint64_t matches();

   private:
    // An own number kept for the merge. Out of line: the growth of the list
    // takes registers that every lookup in the hashed state, the common one,
    // would otherwise save and restore.
    [[gnu::noinline]] void keep_own(std::uint64_t number);

    struct HashedNumbers {
        HashedNumbers() {}  // NOLINT(modernize-use-equals-default): = default would zero the set's slots
        NumberSet winning;
        std::uint64_t matches = 0;
    };
    struct SortedLists {
        std::vector<std::uint64_t> winning;
        std::vector<std::uint64_t> own;
    };
    std::variant<HashedNumbers, SortedLists> lists_;
};

// The matches of one card line. Its winning numbers are added first, then
// its own numbers, and the count of the own numbers that are winning numbers
// (each every time it occurs, a winning number once however often) is what
// comes out at the end, once, by total().
class MatchCounter {
   public:
    explicit MatchCounter(SmallNumberTable& small) : small_(small), stamp_(++small.last_stamp) {}

    void add_winning(std::uint64_t number) {
        if (number < small_number_limit) [[likely]] {
            small_.stamps[number] = stamp_;
            return;
        }
        // Made for the first large winning number of the line, so that a
        // line of small numbers keeps all of its state in registers.
        if (!large_) large_ = std::make_unique<LargeNumbers>();
        large_->add_winning(number);
    }

    void add_own(std::uint64_t number) {
        if (number < small_number_limit) [[likely]] {
            matches_ += small_.stamps[number] == stamp_ ? 1 : 0;
            return;
        }
        // Without a large winning number, a large own number matches nothing.
        if (large_) large_->add_own(number);
    }

    // The line's match count; the counter is spent.
    std::uint64_t total() && { return large_ ? matches_ + large_->matches() : matches_; }

   private:
    SmallNumberTable& small_;
    const std::uint64_t stamp_;  // this line's, in `small_`
    std::uint64_t matches_ = 0;  // of the small own numbers
    std::unique_ptr<LargeNumbers> large_;
};

// Sorts `numbers` ascending, in time linear in their count for long lists.
void sort_numbers(std::span<std::uint64_t> numbers);

}  // namespace tally
