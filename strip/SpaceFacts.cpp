/*
 * Splits a drive's total into used, reserved and free bytes that add up to it, and derives the
 * percentage used.
 */
#include "strip/SpaceFacts.h"

#include <QCoreApplication>
#include <algorithm>

namespace dravik {

namespace {
// Wide enough for a hundred times any byte count.
__extension__ typedef unsigned __int128 Wide;
} // namespace

SpaceFacts spaceFacts(std::int64_t freeBytes, std::int64_t freeForRootBytes,
                      std::int64_t totalBytes) {
    SpaceFacts f;
    // The total is bounded first because each later clamp needs its lower limit no higher than its
    // upper.
    f.totalBytes = std::max<std::int64_t>(totalBytes, 0);
    f.freeBytes = std::clamp<std::int64_t>(freeBytes, 0, f.totalBytes);
    const std::int64_t freeForRoot = std::clamp(freeForRootBytes, f.freeBytes, f.totalBytes);
    f.reservedBytes = freeForRoot - f.freeBytes;
    f.usedBytes = f.totalBytes - freeForRoot;
    const Wide used = static_cast<Wide>(f.usedBytes) * 100;
    const Wide room = static_cast<Wide>(f.usedBytes) + static_cast<Wide>(f.freeBytes);
    // With total 100, free 60 and 65 free for root, used is 35 and room 95: 3500 / 95 leaves a
    // remainder, so 36 becomes 37.
    if (room > 0)
        f.percentUsed = static_cast<int>(used / room + (used % room != 0 ? 1 : 0));
    return f;
}

QString percentUsedText(int percent) {
    return QCoreApplication::translate("strip", "%1 % used").arg(percent);
}

} // namespace dravik
