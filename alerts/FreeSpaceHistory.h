#pragma once
// The free-space history of every drive, by the identity the letter map knows it by, so it
// follows a drive across unplugging and letter changes. Samples are kept 30 days, and the
// folder holds at most 4 MB whatever happens: the files of drives not seen longest go first.
// A damaged file is set aside (renamed beside itself) with one message; nothing is fatal, and
// a sample that cannot be written (a full disk) is only lost.
#include "alerts/Samples.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace dravik::alerts {

class FreeSpaceHistory {
public:
    static constexpr std::uint64_t kMostBytes = 4 * 1024 * 1024;
    static constexpr std::int64_t kKeptSeconds = 30 * kDay;

    explicit FreeSpaceHistory(std::string folder);

    // The drive's samples, oldest first (loaded from its file the first time).
    const Samples &samples(const std::string &identity);
    // Adds a sample; false when it could not be written (kept in memory all the same).
    bool append(const std::string &identity, const Sample &sample);

    // What went wrong, each told once: a file set aside, the folder or a file not writable.
    std::vector<std::string> takeProblems();

    const std::string &folder() const { return folder_; }
    // A file of the folder's own that the budget counts but never removes.
    void spare(const std::string &path) { spared_.insert(path); }
    std::string fileOf(const std::string &identity) const;

private:
    struct Drive {
        Samples samples;
        std::uint64_t validBytes = 0;
        bool loaded = false;
    };
    Drive &load(const std::string &identity);
    bool ensureFolder();
    // Makes room for `needed` more bytes in the folder for the drive's file.
    void keepWithinBudget(const std::string &keep, std::uint64_t needed);
    bool compact(const std::string &identity, Drive &drive, std::int64_t now);
    void tell(const std::string &problem);

    std::string folder_;
    std::map<std::string, Drive> drives_;
    std::set<std::string> spared_;
    std::vector<std::string> problems_;
    std::string lastWriteProblem_; // told once until a write works again
    // The folder's bytes as last counted and written since; counted again near the budget.
    std::optional<std::uint64_t> folderBytes_;
};

} // namespace dravik::alerts
