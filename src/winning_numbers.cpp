#include "winning_numbers.hpp"

#include <algorithm>
#include <random>

namespace tally {

namespace {

// A random key per run keeps a hostile deck from choosing numbers that all
// land in one chain of the hash set. The key changes where numbers are
// stored, never whether they are found.
std::uint64_t hash_key() {
    static const std::uint64_t key = [] {
        std::random_device device;
        return (std::uint64_t{device()} << 32) ^ device();
    }();
    return key;
}

std::size_t slot_of(std::uint64_t number, std::size_t mask) {
    // The finaliser of MurmurHash3: every input bit affects every output bit.
    std::uint64_t mixed = number ^ hash_key();
    mixed ^= mixed >> 33;
    mixed *= 0xff51afd7ed558ccdULL;
    mixed ^= mixed >> 33;
    mixed *= 0xc4ceb9fe1a85ec53ULL;
    mixed ^= mixed >> 33;
    return static_cast<std::size_t>(mixed) & mask;
}

void insert_into_slots(std::vector<std::uint64_t>& slots, std::uint64_t number, std::size_t& slots_used) {
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = slot_of(number, mask);; slot = (slot + 1) & mask) {
        if (slots[slot] == number) return;
        if (slots[slot] == 0) {
            slots[slot] = number;
            ++slots_used;
            return;
        }
    }
}

// Keeps the set at most half full, so that probe chains stay short.
void make_room_for_one_more(WinningNumbers& winning_numbers) {
    if ((winning_numbers.slots_used + 1) * 2 <= winning_numbers.slots.size()) return;
    const std::vector<std::uint64_t> old_slots = std::move(winning_numbers.slots);
    winning_numbers.slots.assign(std::max<std::size_t>(old_slots.size() * 2, 4 * winning_scan_limit), 0);
    winning_numbers.slots_used = 0;
    for (const std::uint64_t number : old_slots) {
        if (number != 0) insert_into_slots(winning_numbers.slots, number, winning_numbers.slots_used);
    }
}

void insert_hashed(WinningNumbers& winning_numbers, std::uint64_t number) {
    make_room_for_one_more(winning_numbers);
    insert_into_slots(winning_numbers.slots, number, winning_numbers.slots_used);
}

}  // namespace

void add_large_winning_number(WinningNumbers& winning_numbers, std::uint64_t number) {
    if (winning_numbers.hashed) {
        insert_hashed(winning_numbers, number);
        return;
    }
    if (winning_numbers.scanned_count < winning_scan_limit) {
        winning_numbers.scanned[winning_numbers.scanned_count++] = number;
        return;
    }
    winning_numbers.hashed = true;
    for (const std::uint64_t earlier : winning_numbers.scanned) insert_hashed(winning_numbers, earlier);
    insert_hashed(winning_numbers, number);
}

bool is_large_winning_number(const WinningNumbers& winning_numbers, std::uint64_t number) {
    if (!winning_numbers.hashed) {
        const auto* begin = winning_numbers.scanned.data();
        const auto* end = begin + winning_numbers.scanned_count;
        return std::find(begin, end, number) != end;
    }
    const std::size_t mask = winning_numbers.slots.size() - 1;
    for (std::size_t slot = slot_of(number, mask);; slot = (slot + 1) & mask) {
        if (winning_numbers.slots[slot] == number) return true;
        if (winning_numbers.slots[slot] == 0) return false;
    }
}

}  // namespace tally
