// The copy cascade, run as the cards are read, and the total of instances.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "score.hpp"

namespace tally {

// End the run for a cascade failure of card `card_number` (counting from 1)
// of a deck of `card_count` cards, or for an overflow of the total.
[[noreturn]] void fail_out_of_bounds(std::uint64_t card_number, std::uint64_t card_count);
[[noreturn]] void fail_copies_overflow(std::uint64_t card_number);
[[noreturn]] void fail_total_overflow();

// How many of the next cards one card wins an instance of: at most `most`.
// A Score's match count is one wherever `most` is `most_matches` or more.
template <std::size_t most>
class Wins {
   public:
    Wins(Score score)  // NOLINT(google-explicit-constructor): a score's matches are its wins
        requires(most >= most_matches)
        : count_(score.match_count()) {}
    // `count` wins, or nothing past `most`.
    static std::optional<Wins> at_most(std::size_t count) {
        if (count > most) return std::nullopt;
        return Wins{count};
    }

    std::size_t count() const { return count_; }

   private:
    explicit Wins(std::size_t count) : count_(static_cast<std::uint8_t>(count)) {}

    static_assert(most <= 255, "wins are kept in a byte");
    std::uint8_t count_;
};

// Every card but the last, in order, wins one more instance of each of the
// next cards its wins count for every instance of itself. Only earlier cards
// add to a card, so its instances are final when it is read: it hands its
// wins on at once. Rings of `most_wins` slots hold the instances of the next
// cards and the wins of the last ones, so the memory of a run does not grow
// with the deck.
//
// Only the end knows which card is the last, and so what a failure met on the
// way means. The first overflow of a card's instances is kept, and at the end
// the run fails as a cascade over the whole deck would first fail:
//   - at that overflow, if the card it adds to is in the deck and no earlier
//     card reaches past the last card (the overflowing card's own reach past
//     it comes after its wins that land);
//   - else at the first card but the last that reaches past the last card,
//     "index out of bounds";
//   - else at an overflow of the total.
// An overflow of a card past the deck never fails it: the deck ended at the
// card that added to it, whose wins are then never handed out, or a card
// reaches past its end. `Count` is the type of the counts of instances; the
// tests narrow it, and the rings, to reach every ending in a few cards.
template <typename Count, std::size_t most_wins>
class CopyCascade {
   public:
    // Every card holds its own instance before any other card adds to it.
    CopyCascade() { pending_.fill(1); }

    // Takes the next card of the deck; gives its instances, which are final.
    Count distribute_copies(Wins<most_wins> wins) {
        ++card_count_;
        const std::size_t slot = slot_of(card_count_);
        const Count copies = pending_[slot];
        // The slot is now that of the card `most_wins` places on, which has
        // only its own instance so far.
        pending_[slot] = 1;
        wins_[slot] = static_cast<std::uint8_t>(wins.count());
        if (__builtin_add_overflow(total_, copies, &total_)) [[unlikely]] {
            total_overflowed_ = true;
        }
        for (std::size_t step = 1; step <= wins.count(); ++step) {
            Count& target = pending_[slot_of(card_count_ + step)];
            if (__builtin_add_overflow(target, copies, &target)) [[unlikely]] {
                if (!overflow_) overflow_ = Overflow{card_count_, card_count_ + step};
            }
        }
        return copies;
    }

    std::uint64_t card_count() const { return card_count_; }

    // The instances of all cards, once the last card is in; or the end of the
    // run with the failure that the cascade over the deck meets first.
    Count total_card_copies() && {
        const std::optional<std::uint64_t> reaching_past = first_card_reaching_past_the_end();
        if (overflow_ && overflow_->target <= card_count_ && !(reaching_past && *reaching_past < overflow_->card)) {
            fail_copies_overflow(overflow_->card);
        }
        if (reaching_past) fail_out_of_bounds(*reaching_past, card_count_);
        if (total_overflowed_) fail_total_overflow();
        return total_;
    }

   private:
    static_assert(most_wins >= 1 && most_wins <= 255, "a card's wins are kept in a byte");

    // Slot `slot_of(c)` holds the instances of card c, for the next
    // `most_wins` cards, and the wins of card c, for the last `most_wins`.
    static std::size_t slot_of(std::uint64_t card) { return static_cast<std::size_t>(card % most_wins); }

    // The first card but the last whose wins reach past the last card. Only
    // the last `most_wins` cards can.
    std::optional<std::uint64_t> first_card_reaching_past_the_end() const {
        const std::uint64_t first = card_count_ > most_wins ? card_count_ - most_wins + 1 : 1;
        for (std::uint64_t card = first; card < card_count_; ++card) {
            if (card + wins_[slot_of(card)] > card_count_) return card;
        }
        return std::nullopt;
    }

    // Card `card`'s wins overflowed the instances of card `target`.
    struct Overflow {
        std::uint64_t card;
        std::uint64_t target;
    };

    std::array<Count, most_wins> pending_;
    std::array<std::uint8_t, most_wins> wins_{};
    std::uint64_t card_count_ = 0;
    Count total_ = 0;
    bool total_overflowed_ = false;
    std::optional<Overflow> overflow_;
};

// The cascade of a run: 64-bit counts, and no card wins more than a Score's
// matches.
using DeckCascade = CopyCascade<std::uint64_t, most_matches>;

}  // namespace tally
