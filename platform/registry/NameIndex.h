#pragma once
// Positions of names looked up by the hash of their folded spelling: an open-addressing table
// of 8 bytes a slot. A map of strings would hold every name a second time and take about 70
// bytes an entry, which for a store of many keys or values is more than the names themselves.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace dravik::registry {

class NameIndex {
public:
    static std::uint32_t hashOf(std::string_view folded);

    void clear();
    void insert(std::uint32_t hash, std::size_t position);
    std::size_t size() const { return count_; }

    // The first position stored under hash for which matches(position) holds.
    template <class Matches>
    std::optional<std::size_t> find(std::uint32_t hash, const Matches &matches) const {
        if (slots_.empty())
            return std::nullopt;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot &slot = slots_[i];
            if (slot.position == 0)
                return std::nullopt;
            if (slot.hash == hash && matches(std::size_t{slot.position - 1}))
                return std::size_t{slot.position - 1};
        }
    }

private:
    struct Slot {
        std::uint32_t position = 0; // one more than the position; 0: free
        std::uint32_t hash = 0;
    };
    void place(const Slot &slot);

    std::vector<Slot> slots_; // a power of two long, at most half full
    std::size_t count_ = 0;
};

} // namespace dravik::registry
