#pragma once
// The widest range of free sizes around one at which a test keeps holding, for tests that
// hold on one stretch of sizes and on no other (what a row shows of a size only moves one
// way as the size grows). Halves the distance to each end: about 64 tests a side.
#include "platform/volumes/VolumeQueries.h"

#include <cstdint>

namespace dravik::volumes {

// `holds(value)` is true there, and over a stretch within [from, to] around it.
template <typename Holds>
FreeRange widestRange(std::uint64_t value, std::uint64_t from, std::uint64_t to, Holds holds) {
    std::uint64_t low = value, out = from; // holds at low; out is where it may not
    if (low > from && holds(from)) {
        low = from;
    } else {
        while (low > out + 1) {
            const std::uint64_t mid = out + (low - out) / 2;
            (holds(mid) ? low : out) = mid;
        }
    }
    std::uint64_t high = value;
    out = to;
    if (high < to && holds(to)) {
        high = to;
    } else {
        while (out > high + 1) {
            const std::uint64_t mid = high + (out - high) / 2;
            (holds(mid) ? high : out) = mid;
        }
    }
    return {low, high};
}

} // namespace dravik::volumes
