/*
 * Keeps the policy's drive notices across runs: the constructor loads the file into the policy and
 * the stamps of when each drive was last read, and keep() writes both back. Readings go through
 * seen(), while the notices change in the policy itself, whose revision tells changed() that the
 * file is behind. Failures are gathered as texts for takeProblems() and stop nothing.
 */
#include "alerts/NoticeMemory.h"

#include "alerts/HistoryFolder.h"

#include <QDateTime>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dravik::alerts {

NoticeMemory::NoticeMemory(const std::string &folder, std::int64_t now)
    : folder_(folder), path_(folder + "/notices.state") {
    load(now);
}

void NoticeMemory::load(std::int64_t now) {
    LoadedMemory loaded = loadNoticeMemory(path_);
    switch (loaded.result) {
    case MemoryLoad::Loaded: {
        std::map<std::string, DriveNotices> drives;
        for (auto &[identity, drive] : loaded.drives) {
            drives.emplace(identity, drive.notices);
            seen_.emplace(identity, drive.seen);
        }
        policy_.restore(std::move(drives));
        break;
    }
    case MemoryLoad::Missing:
        break;
    case MemoryLoad::Unreadable:
        // A save renames a new file over this path, so without this the unread one would be lost
        // at the next keep().
        writable_ = false;
        tell("the notices' memory " + path_ + " cannot be read: " + loaded.error);
        break;
    case MemoryLoad::Damaged: {
        const std::string aside =
            path_ + ".damaged-" +
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            tell("the notices' memory " + path_ + " was damaged and is set aside as " + aside);
        } else {
            writable_ = false;
            tell("the notices' memory " + path_ +
                 " is damaged and cannot be set aside: " + std::strerror(errno));
        }
        break;
    }
    }
    // Taken after restore(), which counts the revision up itself; taken earlier, a memory just
    // loaded would look changed and be written back at once.
    keptRevision_ = policy_.revision();
    forgetGone(now); // written at the next keep when it forgot any
}

void NoticeMemory::seen(const std::string &identity, std::int64_t now) {
    present_.insert(identity);
    std::int64_t &stamp = seen_[identity];
    // A drive the policy holds nothing of has no line in the file, so its stamp moves without
    // asking for a write.
    if (!policy_.drives().count(identity)) {
        stamp = now; // for when it comes to be remembered
        return;
    }
    // Once a day is enough to tell a drive still about from one gone for 30 days.
    if (now - stamp >= kDay || now < stamp) {
        // Also reached when the clock was set back: a stamp left in the future would put off the
        // forgetting.
        stamp = now;
        stampsChanged_ = true;
    }
}

void NoticeMemory::forgetGone(std::int64_t now) {
    // Gathered first, since forget() erases from the very map this loop walks.
    std::vector<std::string> gone;
    for (const auto &[identity, notices] : policy_.drives()) {
        if (present_.count(identity))
            continue;
        const auto stamp = seen_.find(identity);
        if (stamp != seen_.end() && stamp->second < now - kForgetSeconds)
            gone.push_back(identity);
    }
    for (const std::string &identity : gone) {
        policy_.forget(identity);
        seen_.erase(identity);
    }
}

void NoticeMemory::keep(std::int64_t now) {
    if (!changed())
        return;
    forgetGone(now);
    RememberedDrives drives;
    for (const auto &[identity, notices] : policy_.drives()) {
        // An existing stamp is kept; only a drive without one gets `now`.
        auto stamp = seen_.try_emplace(identity, now).first;
        drives.emplace(identity, RememberedDrive{notices, stamp->second});
    }
    // Tried once per change: a disk that stays full is not written to at every reading.
    keptRevision_ = policy_.revision();
    stampsChanged_ = false;
    if (!writable_)
        return;
    std::string problem;
    if (!makeStateFolder(folder_))
        problem = "the notices' memory cannot be kept in " + folder_ + ": " + std::strerror(errno);
    else if (const std::string why = saveNoticeMemory(path_, drives); !why.empty())
        problem = "the notices' memory " + path_ + " cannot be written: " + why;
    // A write that works leaves `problem` empty, so the same failure after it is told again.
    if (!problem.empty() && problem != lastWriteProblem_)
        tell(problem);
    lastWriteProblem_ = problem;
}

std::vector<std::string> NoticeMemory::takeProblems() { return std::exchange(problems_, {}); }

} // namespace dravik::alerts
