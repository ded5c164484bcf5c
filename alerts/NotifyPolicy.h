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

class NotifyPolicy {
public:
    // A reading of the drive at `level`: whether a notice is due now (then it counts as given).
    bool levelNoticeDue(const std::string &identity, AlertLevel level, std::uint64_t freeBytes);
    // Whether the drive will be full within a day: whether a notice is due now.
    bool soonFullNoticeDue(const std::string &identity, bool soonFull);

    // The user closed the notice of that level (or of the day's forecast).
    void closedLevel(const std::string &identity, AlertLevel level);
    void closedSoonFull(const std::string &identity);

private:
    struct LevelState {
        AlertLevel told = AlertLevel::None; // of the last notice
        std::uint64_t toldFree = 0;
        AlertLevel closed = AlertLevel::None; // a notice of this level was closed
    };
    struct SoonState {
        bool told = false;
        bool closed = false;
    };
    std::map<std::string, LevelState> levels_;
    std::map<std::string, SoonState> soon_;
};

} // namespace dravik::alerts
