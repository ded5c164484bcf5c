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

inline FreeSpace spaceOfBlocks(std::uint64_t availableBlocks, std::uint64_t fragmentSize,
                               std::uint64_t totalBlocks) {
    const std::uint64_t total = bytesOfBlocks(totalBlocks, fragmentSize);
    const std::uint64_t available = bytesOfBlocks(availableBlocks, fragmentSize);
    return FreeSpace{available < total ? available : total, total};
}

} // namespace dravik::volumes
