// Matching the own numbers of one card line against its winning numbers, at
// a cost that grows with the length of the line, not with the product of its
// two lists.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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

// Up to this many large winning numbers are scanned from the start for
// every large own number, the fastest lookup for short lists. Past it, the
// large own numbers are kept, and both lists are sorted and merged once the
// line is read.
inline constexpr std::size_t winning_scan_limit = 32;

// The winning numbers of `small_number_limit` or more of one line, and the
// own numbers looked up in them.
class LargeNumbers {
   public:
    // Out of line: inline, their code takes registers from the reading of a
    // line of small numbers, which then costs more instructions.
    LargeNumbers();
    ~LargeNumbers();

    void add_winning(std::uint64_t number);
    // 1 if the own number `number` is a winning number, else 0; 0 too for a
    // number kept for count_kept.
    std::uint64_t count_own(std::uint64_t number);
    // The matches among the kept own numbers, once all are counted.
    std::uint64_t count_kept() { return many_ ? merge_kept() : 0; }

   private:
    std::uint64_t merge_kept();

    // While there are few winning numbers, the first few_count_ of `few_`,
    // and no `many_`. Past the scan limit, all of them in `many_`, with the
    // own numbers kept for count_kept.
    std::array<std::uint64_t, winning_scan_limit> few_;
    std::size_t few_count_ = 0;
    struct Many {
        std::vector<std::uint64_t> winning;
        std::vector<std::uint64_t> own;
    };
    std::unique_ptr<Many> many_;
};

// The winning numbers of one line, added one by one before the first own
// number is counted.
class WinningNumbers {
   public:
    explicit WinningNumbers(SmallNumberTable& small) : small_(small), stamp_(++small.last_stamp) {}

    void add(std::uint64_t number) {
        if (number < small_number_limit) {
            small_.stamps[number] = stamp_;
        } else {
            large().add_winning(number);
        }
    }

    // 1 if the own number `number` is a winning number, else 0; 0 too for a
    // large own number kept for count_kept.
    std::uint64_t count(std::uint64_t number) {
        if (number < small_number_limit) return small_.stamps[number] == stamp_ ? 1 : 0;
        return large().count_own(number);
    }

    // The matches among the own numbers that count kept, once all are counted.
    std::uint64_t count_kept() { return large_ ? large_->count_kept() : 0; }

   private:
    // Made for the first large number of the line, so that a line of small
    // numbers keeps all of its state in registers.
    LargeNumbers& large() {
        if (!large_) large_ = std::make_unique<LargeNumbers>();
        return *large_;
    }

    SmallNumberTable& small_;
    const std::uint64_t stamp_;  // this line's, in `small_`
    std::unique_ptr<LargeNumbers> large_;
};

// Sorts `numbers` ascending, in time linear in their count for long lists.
void sort_numbers(std::span<std::uint64_t> numbers);

}  // namespace tally
