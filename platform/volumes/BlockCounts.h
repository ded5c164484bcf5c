#pragma once
// Byte counts from the block counts statvfs gives. A file system may report anything (a FUSE
// driver, a broken server): a product past 64 bits is clamped to the largest count rather
// than wrapped, and free space is never more than the total.
#include "platform/volumes/VolumeQueries.h"

#include <cstdint>
#include <limits>

namespace dravik::volumes {

inline std::uint64_t bytesOfBlocks(std::uint64_t blocks, std::uint64_t blockSize) {
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(blocks, blockSize, &bytes))
        return std::numeric_limits<std::uint64_t>::max();
    return bytes;
}

// The reserve (free blocks only root may use) lies between what the user may write and the
// total, so the three always add up however the file system reports them.
inline FreeSpace spaceOfBlocks(std::uint64_t availableBlocks, std::uint64_t freeBlocks,
                               std::uint64_t fragmentSize, std::uint64_t totalBlocks) {
    const std::uint64_t total = bytesOfBlocks(totalBlocks, fragmentSize);
    std::uint64_t available = bytesOfBlocks(availableBlocks, fragmentSize);
    std::uint64_t unreserved = bytesOfBlocks(freeBlocks, fragmentSize);
    available = available < total ? available : total;
    unreserved = unreserved < available ? available : (unreserved < total ? unreserved : total);
    return FreeSpace{available, total, unreserved};
}

} // namespace dravik::volumes
