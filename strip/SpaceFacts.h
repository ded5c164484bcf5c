#pragma once
// A drive's space as df tells it: used is what the files and the file system hold, free what
// the user may still write, and between the two the blocks only root may use. The hint says
// these; whatever else speaks of a drive's space says them the same way.
#include <QString>
#include <cstdint>
#include <optional>

namespace dravik {

struct SpaceFacts {
    std::int64_t totalBytes = 0;
    std::int64_t usedBytes = 0;     // total minus free with root's reserve
    std::int64_t freeBytes = 0;     // what the user may still write
    std::int64_t reservedBytes = 0; // free, but for root only
    // Used out of what the user can have (used plus free), rounded up as df rounds it; none
    // for a file system with no room at all.
    std::optional<int> percentUsed;
};

// Counts out of range are brought into it: free within the total, free with the reserve
// between free and the total (a layer that knows no reserve gives less than free).
SpaceFacts spaceFacts(std::int64_t freeBytes, std::int64_t freeForRootBytes,
                      std::int64_t totalBytes);

// "31 % used".
QString percentUsedText(int percent);

} // namespace dravik
