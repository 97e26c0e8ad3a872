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

// Every card but the last, in order, wins one more instance of each of the
// next match_count cards for every instance of itself. Only earlier cards
// add to a card, so its instances are final when it is read: it hands its
// wins on at once, and nothing is kept of it once no later card can need it.
// No card wins more than `most_wins` cards, so a ring holds the instances of
// the next `most_wins` cards and the match counts of the last `most_wins`:
// the memory of a run does not grow with the deck.
//
// Which card is the last, and so how far the deck reaches, is known only at
// the end, which also decides what a failure met on the way means. The first
// overflow of a card's instances is kept as a value; at the end the run fails
// as a cascade over the whole deck, in card order and each card's wins in
// order, would first fail:
//   - an overflow of card k's wins fails the run if the card it adds to is in
//     the deck and no earlier card's wins reach past the last card (card k's
//     own reach past it comes after its wins that land);
//   - otherwise the first card but the last whose wins reach past the last
//     card fails it, "index out of bounds";
//   - otherwise an overflow of the total fails it. An overflow whose card is
//     not in the deck is past every failure that can still happen: the deck
//     either ends at the card that added to it, whose wins are then never
//     handed out, or a card reaches past its end.
// `Count` is the type of the counts of instances; the tests narrow it, and
// the ring, to reach every ending in a few cards.
template <typename Count, std::size_t most_wins>
class CopyCascade {
   public:
    // Every card holds its own instance before any other card adds to it.
    CopyCascade() { pending_.fill(1); }

    // Takes the next card of the deck, of `match_count` wins, at most
    // `most_wins`; gives its instances, which are final.
    Count distribute_copies(std::size_t match_count) {
        ++card_count_;
        const std::size_t slot = card_count_ % most_wins;
        const Count copies = pending_[slot];
        // The slot is now that of the card `most_wins` places on, which has
        // only its own instance so far.
        pending_[slot] = 1;
        wins_[slot] = static_cast<std::uint8_t>(match_count);
        if (__builtin_add_overflow(total_, copies, &total_)) [[unlikely]] {
            total_overflowed_ = true;
        }
        for (std::size_t step = 1; step <= match_count; ++step) {
            Count& target = pending_[(card_count_ + step) % most_wins];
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

    // The first card but the last whose wins reach past the last card. Only
    // the last `most_wins` cards can.
    std::optional<std::uint64_t> first_card_reaching_past_the_end() const {
        const std::uint64_t first = card_count_ > most_wins ? card_count_ - most_wins + 1 : 1;
        for (std::uint64_t card = first; card < card_count_; ++card) {
            if (card + wins_[card % most_wins] > card_count_) return card;
        }
        return std::nullopt;
    }

    // Card `card`'s wins overflowed the instances of card `target`.
    struct Overflow {
        std::uint64_t card;
        std::uint64_t target;
    };

    // Slot c % most_wins holds the instances of card c, for the next
    // `most_wins` cards, and the wins of card c, for the last `most_wins`.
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
