#pragma once
// The notices' memory of every drive in a small text file of its own: a first line naming
// the format, a line per drive, and a last line with a digest of all before it, so that a
// file damaged in any way is known as such. It is only ever written anew and renamed over
// the old one, so a kill at any moment leaves the old file or the new one.
#include "alerts/NotifyPolicy.h"

#include <cstdint>
#include <map>
#include <string>

namespace dravik::alerts {

struct RememberedDrive {
    DriveNotices notices;
    std::int64_t seen = 0; // Unix seconds: the drive was last read about then
    bool operator==(const RememberedDrive &) const = default;
};

using RememberedDrives = std::map<std::string, RememberedDrive>;

// The file never grows past this; the drives seen longest ago are left out first.
constexpr std::size_t kMostNoticeMemoryBytes = 64 * 1024;

enum class MemoryLoad { Loaded, Missing, Damaged, Unreadable };

struct LoadedMemory {
    MemoryLoad result = MemoryLoad::Missing;
    RememberedDrives drives;
    std::string error; // for Unreadable
};

LoadedMemory loadNoticeMemory(const std::string &path);

// Writes the drives (those seen last first, as many as fit) to a temporary file, syncs it and
// renames it over `path`. "" on success, else the reason.
std::string saveNoticeMemory(const std::string &path, const RememberedDrives &drives);

} // namespace dravik::alerts
