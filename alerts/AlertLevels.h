#pragma once
// The two low-space levels of a drive. A level is entered only when both the share and the
// amount of free space are under its limits (a big disk with a small share free still holds
// much; a small drive is not low merely for being small), and left only once free space is a
// margin above the limit, so a drive at the edge does not flicker.
#include <QString>
#include <cstdint>
#include <string>

namespace dravik::alerts {

enum class AlertLevel { None = 0, Low = 1, Critical = 2 };

struct LevelLimits {
    double percent = 0;      // of the size
    std::uint64_t bytes = 0; // absolute
};

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

struct AlertLimits {
    LevelLimits low{10.0, 20 * kGiB};
    LevelLimits critical{3.0, 5 * kGiB};
    bool operator==(const AlertLimits &) const = default;
};
inline bool operator==(const LevelLimits &a, const LevelLimits &b) {
    return a.percent == b.percent && a.bytes == b.bytes;
}

// The level after a reading of `freeBytes` of `totalBytes`, coming from `current`.
AlertLevel nextLevel(AlertLevel current, std::uint64_t freeBytes, std::uint64_t totalBytes,
                     const AlertLimits &limits);

// What decides whether levels apply to a drive at all.
struct DriveNature {
    int driveType = 0;          // the volume layer's DRIVE_* code
    std::string fileSystemName; // ext4, iso9660, squashfs
    bool readOnly = false;
};

// Never for what cannot be written to: read-only mounts, optical drives and disc images,
// squashfs and the like. RAM disks count.
bool levelsApply(const DriveNature &drive);

// How a row's level is told in words ("" for none): the row's accessible description and the
// notices. The words are translated where they are shown, in the context "alerts".
const char *levelText(AlertLevel level);
// The level's words in the user's language ("" for none).
QString levelWords(AlertLevel level);

} // namespace dravik::alerts
