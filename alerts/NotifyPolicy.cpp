/*
 * Decides from each reading whether a notice is due, holding per drive what was last read, told
 * and closed. Level notices and the soon-full notice share an entry but are cleared separately,
 * and the entry goes once nothing is left in it. Changes to the entries count the revision up, by
 * which a keeper of this memory sees that it must save.
 */
#include "alerts/NotifyPolicy.h"

namespace dravik::alerts {

namespace {

void clearLevel(DriveNotices &d) {
    d.at = d.told = d.closed = AlertLevel::None;
    d.toldFree = 0;
}

bool empty(const DriveNotices &d) { return d == DriveNotices{}; }

// Updates `s` and says whether to tell. Told at 10 GB free, a drive staying at its level is silent
// at 6 GB and due again at 5 GB, which then becomes the new measure.
bool decideLevel(DriveNotices &s, AlertLevel level, std::uint64_t freeBytes) {
    s.at = level;
    if (s.closed > level)
        s.closed = AlertLevel::None; // it left the level whose notice was closed
    if (level <= s.closed)
        return false;
    const bool due = s.told == AlertLevel::None || level > s.told || freeBytes <= s.toldFree / 2;
    // After a critical notice, a fall back to low is silent unless free space has halved, but
    // turning critical again is then a rise and due.
    if (level < s.told)
        s.told = level; // a later rise is told again
    if (!due)
        return false;
    s.told = level;
    s.toldFree = freeBytes;
    return true;
}

} // namespace

bool NotifyPolicy::levelNoticeDue(const std::string &identity, AlertLevel level,
                                  std::uint64_t freeBytes) {
    auto it = drives_.find(identity);
    if (level == AlertLevel::None) {
        // It left every level: the next crossing is news again.
        if (it != drives_.end() && it->second.at != AlertLevel::None) {
            // Only the level's part is cleared; a soon-full notice already told keeps the entry
            // alive.
            clearLevel(it->second);
            if (empty(it->second))
                drives_.erase(it);
            ++revision_;
        }
        return false;
    }
    if (it == drives_.end())
        it = drives_.emplace(identity, DriveNotices{}).first;
    // Compared afterwards because a reading without a notice can still change the entry, while one
    // that changes nothing must not cause a write.
    const DriveNotices before = it->second;
    const bool due = decideLevel(it->second, level, freeBytes);
    if (!(it->second == before))
        ++revision_;
    return due;
}

bool NotifyPolicy::levelNoticeWouldBeDue(const std::string &identity, AlertLevel level,
                                         std::uint64_t freeBytes) const {
    if (level == AlertLevel::None)
        return false;
    const auto it = drives_.find(identity);
    // A copy, so the same decision runs without touching what is remembered.
    DriveNotices s = it != drives_.end() ? it->second : DriveNotices{};
    return decideLevel(s, level, freeBytes);
}

bool NotifyPolicy::soonFullNoticeDue(const std::string &identity, bool soonFull) {
    auto it = drives_.find(identity);
    if (!soonFull) {
        if (it != drives_.end() && it->second.soonTold) {
            it->second.soonTold = it->second.soonClosed = false;
            if (empty(it->second))
                drives_.erase(it);
            ++revision_;
        }
        return false;
    }
    if (it == drives_.end())
        it = drives_.emplace(identity, DriveNotices{}).first;
    // Told once for as long as the forecast holds; a call with `soonFull` false resets it.
    if (it->second.soonTold)
        return false;
    it->second.soonTold = true;
    ++revision_;
    return true;
}

void NotifyPolicy::closedLevel(const std::string &identity, AlertLevel level) {
    // A close that arrives after the drive left all levels is ignored, and closing a lower level's
    // notice does not undo a higher one closed before.
    if (auto it = drives_.find(identity);
        it != drives_.end() && it->second.at != AlertLevel::None && level > it->second.closed) {
        it->second.closed = level;
        ++revision_;
    }
}

void NotifyPolicy::closedSoonFull(const std::string &identity) {
    if (auto it = drives_.find(identity);
        it != drives_.end() && it->second.soonTold && !it->second.soonClosed) {
        it->second.soonClosed = true;
        ++revision_;
    }
}

AlertLevel NotifyPolicy::lastLevel(const std::string &identity) const {
    const auto it = drives_.find(identity);
    return it == drives_.end() ? AlertLevel::None : it->second.at;
}

void NotifyPolicy::restore(std::map<std::string, DriveNotices> drives) {
    drives_ = std::move(drives);
    ++revision_;
}

void NotifyPolicy::forget(const std::string &identity) {
    if (drives_.erase(identity))
        ++revision_;
}

} // namespace dravik::alerts
