#include "card_table.hpp"

namespace tally {

void CardTable::grow() {
    // A first block of 1 MiB is mapped, not carved from the heap, so that
    // every later growth moves pages rather than bytes.
    capacity_ = capacity_ == 0 ? std::size_t{1} << 20 : capacity_ * 2;
    cards_.reset(resized(cards_.release(), capacity_ * sizeof(Card)));
}

}  // namespace tally
