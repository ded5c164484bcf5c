#pragma once
// When a drive's low-space notice is due, so that notices do not nag: one when a drive enters
// a level; another only when the level rises or free space has halved since the last one;
// none for a level the user closed a notice of until the drive has left that level. The same
// for the notice that a drive will be full within a day.
#include "alerts/AlertLevels.h"

#include <cstdint>
#include <map>
#include <string>

namespace dravik::alerts {

// What the policy knows of one drive; a drive at no level and not soon full has none.
struct DriveNotices {
    AlertLevel at = AlertLevel::None;   // of the last reading
    AlertLevel told = AlertLevel::None; // of the last notice
    std::uint64_t toldFree = 0;
    AlertLevel closed = AlertLevel::None; // a notice of this level was closed
    bool soonTold = false;                // the day's forecast was told
    bool soonClosed = false;
    bool operator==(const DriveNotices &) const = default;
};

class NotifyPolicy {
public:
    // A reading of the drive at `level`: whether a notice is due now (then it counts as given).
    bool levelNoticeDue(const std::string &identity, AlertLevel level, std::uint64_t freeBytes);
    // Whether such a reading would make a notice due, changing nothing.
    bool levelNoticeWouldBeDue(const std::string &identity, AlertLevel level,
                               std::uint64_t freeBytes) const;
    // Whether the drive will be full within a day: whether a notice is due now.
    bool soonFullNoticeDue(const std::string &identity, bool soonFull);

    // The user closed the notice of that level (or of the day's forecast).
    void closedLevel(const std::string &identity, AlertLevel level);
    void closedSoonFull(const std::string &identity);

    // The level of the drive's last reading, so that a drive at the edge keeps its level.
    AlertLevel lastLevel(const std::string &identity) const;

    // All it knows, to be kept elsewhere and given back; counted up at every change.
    const std::map<std::string, DriveNotices> &drives() const { return drives_; }
    void restore(std::map<std::string, DriveNotices> drives);
    void forget(const std::string &identity);
    std::uint64_t revision() const { return revision_; }

private:
    std::map<std::string, DriveNotices> drives_;
    std::uint64_t revision_ = 0;
};

} // namespace dravik::alerts
