/*
 * Fills and grows the hash table by linear probing: insert() makes room first, then place() takes
 * the first free slot from the hash's home onwards.
 */
#include "platform/registry/NameIndex.h"

namespace dravik::registry {

std::uint32_t NameIndex::hashOf(std::string_view folded) {
    // FNV-1a: names are short, and the table compares the names themselves on a match.
    std::uint32_t hash = 2166136261u;
    for (const char c : folded)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

void NameIndex::clear() {
    // Swapping with an empty vector releases the memory, which clear() on the vector would keep.
    std::vector<Slot>().swap(slots_);
    count_ = 0;
}

// Needs a free slot, or the probe would not end; insert() sees to that.
void NameIndex::place(const Slot &slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot.hash & mask;
    while (slots_[i].position != 0)
        i = (i + 1) & mask;
    slots_[i] = slot;
}

void NameIndex::insert(std::uint32_t hash, std::size_t position) {
    // With 16 slots the ninth entry doubles the table to 32. Stored hashes suffice for the move,
    // so no name is needed.
    if (2 * (count_ + 1) > slots_.size()) {
        std::vector<Slot> old(slots_.empty() ? 16 : 2 * slots_.size());
        old.swap(slots_);
        for (const Slot &slot : old)
            if (slot.position != 0)
                place(slot);
    }
    place(Slot{static_cast<std::uint32_t>(position + 1), hash});
    ++count_;
}

} // namespace dravik::registry
