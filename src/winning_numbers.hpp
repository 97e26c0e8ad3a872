// Counting the matches of one card line: how many of its own numbers are
// among its winning numbers, at a cost that grows with the length of the
// line, not with the product of its two lists. The winning numbers are taken
// first, by WinningNumbers, and then the own numbers, by the OwnNumbers that
// it turns into, which give the count.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "number_set.hpp"

namespace tally {

// Numbers below this are looked up in a table: a typical card's numbers all
// are, and a table is the cheapest lookup there is. Every number of up to
// three digits is one. Both steps below mark their branch for these numbers
// [[likely]], which lays it out as the path that falls through: 57 to 90
// fewer instructions a line of the plain reading on every shape of deck but
// the twenty-digit one, which pays 36 more.
inline constexpr std::uint64_t small_number_limit = 1024;

// The small winning numbers of the line being read, in a table that the run
// keeps from line to line (8 KiB): a number is marked for a line if its entry
// holds the line's stamp, so a line starts without clearing anything, and
// each of its numbers costs a store or a comparison. Every line takes the
// next stamp, and 64 bits of them never come round again; the entries start
// at 0, which no line has.
class SmallNumberTable {
   public:
    // A line's stamp: only the table makes one, a new one for every line.
    class Stamp {
        friend class SmallNumberTable;
        explicit Stamp(std::uint64_t value) : value_(value) {}
        std::uint64_t value_;
    };

    // The stamp of a new line, for which no number is marked yet. The
    // numbers marked and looked up are below small_number_limit.
    Stamp start_line() { return Stamp{++last_stamp_}; }
    void mark(std::uint64_t number, Stamp line) { stamps_[number] = line.value_; }
    bool is_marked(std::uint64_t number, Stamp line) const { return stamps_[number] == line.value_; }

   private:
    std::array<std::uint64_t, small_number_limit> stamps_{};
    std::uint64_t last_stamp_ = 0;
};

// The winning numbers of `small_number_limit` or more of one line, with the
// own numbers looked up in them, in one of two states:
//   - HashedNumbers: up to `NumberSet::capacity` distinct winning numbers,
//     in which every own number is looked up as it comes;
//   - SortedLists: past that, all of them, with the own numbers kept until
//     the line is read, when both lists are sorted and merged, at a cost a
//     number that does not grow with the lists.
// Only the two steps of a line's count add to it, so every winning number
// comes before the first own number.
class LargeNumbers {
   public:
    // Written out, so that make_unique, which value-initialises, does not
    // zero the set's slots first: `= default` costs 78 instructions more a
    // line of twenty-digit numbers on both builds.
    LargeNumbers() : lists_(std::in_place_type<HashedNumbers>) {}

   private:
    friend class WinningNumbers;
    friend class OwnNumbers;

    void add_winning(std::uint64_t number);
    void add_own(std::uint64_t number);
    // The own numbers that are winning numbers, once all are added.
    std::uint64_t matches();

    // An own number kept for the merge, in a function of its own, which g++
    // 12 and clang 14 keep out of line: pushed in add_own itself, the list's
    // growth made add_own save and restore registers for every hashed
    // lookup, the common case (about 420 instructions more a line of
    // twenty-digit numbers, on both builds).
    void keep_own(std::uint64_t number);

    struct HashedNumbers {
        // Written out for the same reason, where the variant makes it (and
        // without it the struct cannot be made inside LargeNumbers at all).
        HashedNumbers() {}  // NOLINT(modernize-use-equals-default)
        NumberSet winning;
        std::uint64_t matches = 0;
    };
    struct SortedLists {
        std::vector<std::uint64_t> winning;
        std::vector<std::uint64_t> own;
    };
    std::variant<HashedNumbers, SortedLists> lists_;
};

class OwnNumbers;

// The first step of counting a line's matches: its winning numbers, added
// one by one; then own_numbers() gives the second step.
class WinningNumbers {
   public:
    explicit WinningNumbers(SmallNumberTable& small) : small_(small), line_(small.start_line()) {}

    void add(std::uint64_t number) {
        if (number < small_number_limit) [[likely]] {
            small_.mark(number, line_);
            return;
        }
        // Made for the first large winning number of the line, so that a
        // line of small numbers keeps all of its state in registers.
        if (!large_) large_ = std::make_unique<LargeNumbers>();
        large_->add_winning(number);
    }

    // The winning numbers are all added: the own numbers are looked up in them.
    OwnNumbers own_numbers() &&;

   private:
    SmallNumberTable& small_;
    const SmallNumberTable::Stamp line_;
    std::unique_ptr<LargeNumbers> large_;
};

// The second step: the line's own numbers, each looked up as it is added,
// and their count of matches (each every time it occurs, a winning number
// once however often), which comes out once, at the end.
class OwnNumbers {
   public:
    void add(std::uint64_t number) {
        if (number < small_number_limit) [[likely]] {
            matches_ += small_.is_marked(number, line_) ? 1 : 0;
            return;
        }
        // Without a large winning number, a large own number matches nothing.
        if (large_) large_->add_own(number);
    }

    // The line's match count; the numbers are spent.
    std::uint64_t match_count() && { return large_ ? matches_ + large_->matches() : matches_; }

   private:
    friend class WinningNumbers;
    OwnNumbers(const SmallNumberTable& small, SmallNumberTable::Stamp line, std::unique_ptr<LargeNumbers> large)
        : small_(small), line_(line), large_(std::move(large)) {}

    const SmallNumberTable& small_;
    const SmallNumberTable::Stamp line_;
    std::uint64_t matches_ = 0;  // of the small own numbers
    std::unique_ptr<LargeNumbers> large_;
};

inline OwnNumbers WinningNumbers::own_numbers() && { return OwnNumbers{small_, line_, std::move(large_)}; }

}  // namespace tally
