#include "alerts/AlertLevels.h"

#include "platform/volumes/VolumeQueries.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>

namespace dravik::alerts {

namespace {

// Free space under both limits of the level, each raised by `marginPercent` of the size. The
// share is compared as 100 * free < percent * total, exact for whole percents.
bool under(const LevelLimits &limits, std::uint64_t freeBytes, std::uint64_t totalBytes,
           int marginPercent) {
    const long double total = static_cast<long double>(totalBytes);
    const long double free = static_cast<long double>(freeBytes);
    const long double margin = marginPercent * total;
    return 100.0L * free < static_cast<long double>(limits.percent) * total + margin &&
           100.0L * free < 100.0L * static_cast<long double>(limits.bytes) + margin;
}

// Leaving a level takes free space this many percent of the size above its limits.
constexpr int kLeaveMarginPercent = 1;

} // namespace

AlertLevel nextLevel(AlertLevel current, std::uint64_t freeBytes, std::uint64_t totalBytes,
                     const AlertLimits &limits) {
    if (totalBytes == 0)
        return AlertLevel::None;
    freeBytes = std::min(freeBytes, totalBytes);
    auto holds = [&](AlertLevel level, const LevelLimits &l) {
        // Entering takes the limits themselves; staying, the limits plus the margin.
        return under(l, freeBytes, totalBytes, current >= level ? kLeaveMarginPercent : 0);
    };
    if (holds(AlertLevel::Critical, limits.critical))
        return AlertLevel::Critical;
    if (holds(AlertLevel::Low, limits.low))
        return AlertLevel::Low;
    return AlertLevel::None;
}

bool levelsApply(const DriveNature &drive) {
    if (drive.readOnly || drive.driveType == volumes::DRIVE_CDROM)
        return false;
    // Images of discs and compressed read-only file systems never fill up.
    static const std::array<const char *, 6> readOnlyKinds = {"iso9660", "udf",    "squashfs",
                                                              "erofs",   "cramfs", "romfs"};
    for (const char *kind : readOnlyKinds)
        if (drive.fileSystemName == kind)
            return false;
    return true;
}

const char *levelText(AlertLevel level) {
    switch (level) {
    case AlertLevel::Low:
        return QT_TRANSLATE_NOOP("alerts", "low on space");
    case AlertLevel::Critical:
        return QT_TRANSLATE_NOOP("alerts", "critically low on space");
    case AlertLevel::None:
        break;
    }
    return "";
}

QString levelWords(AlertLevel level) {
    const char *words = levelText(level);
    return *words ? QCoreApplication::translate("alerts", words) : QString();
}

} // namespace dravik::alerts
