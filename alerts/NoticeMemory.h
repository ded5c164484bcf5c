#pragma once
// The notices' policy with its memory kept in the state folder, so that starting again tells
// nothing the user already saw or closed. The file is written only when that memory changes
// (and a drive's "last seen" once a day at most), and drives not seen for 30 days are
// forgotten. A damaged file is set aside with one message; nothing here is ever fatal, and
// a file that cannot be written only costs the memory of this run.
#include "alerts/NoticeMemoryFile.h"
#include "alerts/NotifyPolicy.h"
#include "alerts/Samples.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dravik::alerts {

class NoticeMemory {
public:
    static constexpr std::int64_t kForgetSeconds = 30 * kDay;

    // Loads the file in `folder`, if there is one.
    NoticeMemory(const std::string &folder, std::int64_t now);

    NotifyPolicy &policy() { return policy_; }
    const NotifyPolicy &policy() const { return policy_; }
    const std::string &path() const { return path_; }

    // The drive was read at `now` (at its first reading and at each sampling).
    void seen(const std::string &identity, std::int64_t now);
    // Whether the file is behind what is known now.
    bool changed() const { return policy_.revision() != keptRevision_ || stampsChanged_; }
    // Writes the file if it is behind; forgets the drives not seen for 30 days.
    void keep(std::int64_t now);

    // What went wrong, each told once: a file set aside, a file not writable.
    std::vector<std::string> takeProblems();

private:
    void load(std::int64_t now);
    void forgetGone(std::int64_t now);
    void tell(const std::string &problem) { problems_.push_back(problem); }

    std::string folder_;
    std::string path_;
    NotifyPolicy policy_;
    std::map<std::string, std::int64_t> seen_; // when each drive was last read, as kept
    std::set<std::string> present_;            // read in this run
    std::uint64_t keptRevision_ = 0;
    bool stampsChanged_ = false;
    bool writable_ = true; // false over a file that could not be read: it is left as it is
    std::vector<std::string> problems_;
    std::string lastWriteProblem_; // told once until a write works again
};

} // namespace dravik::alerts
