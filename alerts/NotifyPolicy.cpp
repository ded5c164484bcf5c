#include "alerts/NotifyPolicy.h"

namespace dravik::alerts {

bool NotifyPolicy::levelNoticeDue(const std::string &identity, AlertLevel level,
                                  std::uint64_t freeBytes) {
    if (level == AlertLevel::None) {
        levels_.erase(identity); // it left every level: the next crossing is news again
        return false;
    }
    LevelState &s = levels_[identity];
    if (s.closed > level)
        s.closed = AlertLevel::None; // it left the level whose notice was closed
    if (level <= s.closed)
        return false;
    const bool due = s.told == AlertLevel::None || level > s.told || freeBytes <= s.toldFree / 2;
    if (level < s.told)
        s.told = level; // a later rise is told again
    if (!due)
        return false;
    s.told = level;
    s.toldFree = freeBytes;
    return true;
}

bool NotifyPolicy::soonFullNoticeDue(const std::string &identity, bool soonFull) {
    if (!soonFull) {
        soon_.erase(identity);
        return false;
    }
    SoonState &s = soon_[identity];
    if (s.told || s.closed)
        return false;
    s.told = true;
    return true;
}

void NotifyPolicy::closedLevel(const std::string &identity, AlertLevel level) {
    if (auto it = levels_.find(identity); it != levels_.end() && level > it->second.closed)
        it->second.closed = level;
}

void NotifyPolicy::closedSoonFull(const std::string &identity) {
    if (auto it = soon_.find(identity); it != soon_.end())
        it->second.closed = true;
}

} // namespace dravik::alerts
