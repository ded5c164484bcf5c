#pragma once
// The quiet bands: for each watched path, the free bytes within which the program shows the
// drive alike, so the probe need not tell it of a reading there. They lie in a small shared
// memory block the layer writes and the probe only reads (its descriptor 3), so a new band
// costs neither side a wake-up: the program's row changes, it writes the band, and the probe
// finds it at its next reading.
//
// A slot belongs to the watched path at that place of the watch of that generation. It is
// written under a sequence count (odd while written), so a reader that meets a slot being
// written, or one of another watch, takes no band at all and tells what changed: a band
// read wrongly could hide a change, one not read only costs a message.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace dravik::volumes::probe {

struct QuietBand {
    std::uint64_t low = 0, high = 0; // free bytes, both within the band
    bool operator==(const QuietBand &) const = default;
    bool holds(std::uint64_t freeBytes) const { return low <= freeBytes && freeBytes <= high; }
};

struct QuietSlot {
    std::atomic<std::uint64_t> sequence;
    std::atomic<std::uint64_t> generation; // of the watch; 0: no band
    std::atomic<std::uint64_t> low, high;
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

constexpr std::size_t kQuietSlots = 64; // watched paths beyond these have no band
constexpr std::size_t kQuietBytes = kQuietSlots * sizeof(QuietSlot);
constexpr int kQuietDescriptor = 3; // in the probe

// The writer's side; only one process writes.
inline void writeBand(QuietSlot &slot, std::uint64_t generation, std::optional<QuietBand> band) {
    const std::uint64_t s = slot.sequence.load(std::memory_order_relaxed);
    slot.sequence.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    slot.generation.store(band ? generation : 0, std::memory_order_relaxed);
    slot.low.store(band ? band->low : 0, std::memory_order_relaxed);
    slot.high.store(band ? band->high : 0, std::memory_order_relaxed);
    slot.sequence.store(s + 2, std::memory_order_release);
}

// The band of the slot for the watch of `generation`, if it holds one whole.
inline std::optional<QuietBand> readBand(const QuietSlot &slot, std::uint64_t generation) {
    const std::uint64_t before = slot.sequence.load(std::memory_order_acquire);
    if (before % 2 != 0)
        return std::nullopt;
    const std::uint64_t g = slot.generation.load(std::memory_order_relaxed);
    const QuietBand band{slot.low.load(std::memory_order_relaxed),
                         slot.high.load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire);
    if (slot.sequence.load(std::memory_order_relaxed) != before || g == 0 || g != generation ||
        band.low > band.high)
        return std::nullopt;
    return band;
}

} // namespace dravik::volumes::probe
