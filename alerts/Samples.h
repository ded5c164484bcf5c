#pragma once
// One reading of a drive's free space, as the history keeps it.
#include <cstdint>
#include <vector>

namespace dravik::alerts {

struct Sample {
    std::int64_t time = 0; // Unix seconds
    std::uint64_t freeBytes = 0;
    std::uint64_t totalBytes = 0;
    bool operator==(const Sample &) const = default;
};

using Samples = std::vector<Sample>; // oldest first

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;

} // namespace dravik::alerts
