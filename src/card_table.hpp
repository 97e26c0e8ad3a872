// The card table: one card per input line, in input order.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "card.hpp"
#include "memory.hpp"

namespace tally {

// One byte a card, in a buffer that grows by `resized` (memory.hpp). A card
// enters it only as a Score, so none has more than `most_matches` matches.
class CardTable {
   public:
    void append(Score score) {
        if (size_ == capacity_) grow();
        cards_.get()[size_++] = Card{score.match_count()};
    }

    std::span<const Card> cards() const { return {cards_.get(), size_}; }
    std::size_t size() const { return size_; }

   private:
    void grow();

    std::unique_ptr<Card, FreeBuffer> cards_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace tally
