#include "cascade.hpp"

#include <string>

#include "checked.hpp"
#include "failure.hpp"

namespace tally {

void distribute_copies(CardTable& cards) {
    const std::size_t card_count = cards.size();
    // The last card is never expanded, whatever its match count.
    for (std::size_t position = 0; position + 1 < card_count; ++position) {
        // No later card can add to this one, so its copies are final here.
        const std::uint64_t current_card_match_no = cards[position].match_count;
        const std::uint64_t current_card_copies_no = cards[position].copies;
        set_failure_line(position + 1);
        for (std::uint64_t step = 1; step <= current_card_match_no; ++step) {
            const std::uint64_t target = position + step;
            if (target >= card_count) {
                fail("index out of bounds: the len is " + std::to_string(card_count) + " but the index is " +
                     std::to_string(target));
            }
            cards[target].copies = checked_add(cards[target].copies, current_card_copies_no);
        }
    }
    set_failure_line(0);
}

std::uint64_t total_card_copies(const CardTable& cards) {
    std::uint64_t total = 0;
    for (const Card& card : cards) total = checked_add(total, card.copies);
    return total;
}

}  // namespace tally
