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

// The winning numbers of `small_number_limit` or more of one line, with the
// own numbers looked up in them, in one of two states:
//   - ScannedList: up to `scan_limit` winning numbers, scanned from the start
//     for every own number as it comes, the fastest lookup for short lists;
//   - SortedLists: past the limit, all of them, with the own numbers kept
//     until the line is read, when both lists are sorted and merged.
class LargeNumbers {
   public:
    static constexpr std::size_t scan_limit = 32;

    // Out of line: inline, their code takes registers from the reading of a
    // line of small numbers, which then costs more instructions.
    LargeNumbers();
    ~LargeNumbers();

    void add_winning(std::uint64_t number);
    void add_own(std::uint64_t number);
    // The own numbers that are winning numbers, once all are added.
    std::uint64_t matches();

   private:
    struct ScannedList {
        std::array<std::uint64_t, scan_limit> winning;
        std::size_t size = 0;
        std::uint64_t matches = 0;

        std::span<const std::uint64_t> numbers() const { return std::span{winning}.first(size); }
    };
    struct SortedLists {
        std::vector<std::uint64_t> winning;
        std::vector<std::uint64_t> own;
    };
    std::variant<ScannedList, SortedLists> lists_;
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
