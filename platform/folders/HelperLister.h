#pragma once
// The folder lister of this system: each listing runs in dravik-lister, a helper process that
// holds nothing of the program's, so a read that hangs in the kernel holds only the helper.
//
// Supervision: one helper lists one folder at a time. A listing past its deadline is told as
// not responding and may still end later. A listing abandoned before it ended (the panel
// closed, another folder opened) takes its helper with it: the helper is killed and reaped once
// the kernel lets it go, and the next listing starts a fresh one. A helper that ends, or sends
// what does not decode, fails its listing and is replaced at the next. Only a few helpers
// given up on are kept at a time; while that many are stuck, a listing is not responding at
// once.
#include "platform/folders/FolderLister.h"

#include <sys/types.h>

#include <utility>

namespace dravik::folders {

class HelperLister : public FolderLister {
public:
    using Clock = std::chrono::steady_clock;
    struct Options {
        std::chrono::milliseconds deadline{1000}; // for a listing, from when it is sent
        size_t maxAbandoned = 3;                  // helpers given up on but not yet ended
    };

    // An empty path: dravik-lister next to the running program.
    HelperLister(std::string helperPath, Options options);
    explicit HelperLister(std::string helperPath = {})
        : HelperLister(std::move(helperPath), Options{}) {}
    ~HelperLister() override; // never waits for a helper that is stuck
    HelperLister(const HelperLister &) = delete;
    HelperLister &operator=(const HelperLister &) = delete;

    bool list(const std::string &folder) override;
    void abandon() override;
    ListingNews take() override;
    ListingState state() const override { return state_; }
    std::intptr_t wakeHandle() const override { return epoll_; }
    std::optional<Clock::time_point> wakeTime() const override;

    pid_t helperPid() const { return live_.pid; }
    size_t abandonedHelpers() const { return abandoned_.size(); }
    const std::string &helperPath() const { return helperPath_; }

private:
    struct Live {
        pid_t pid = -1;
        int fd = -1;
    };
    struct Abandoned {
        pid_t pid;
        Clock::time_point nextCheck;
        Clock::duration interval;
    };

    bool start();
    // Kills the live helper; it is reaped once it has ended.
    void giveUp(Clock::time_point now);
    void receive(Clock::time_point now);
    void reap(Clock::time_point now);
    void end(ListingState state, std::string problem = {});
    bool running() const;

    std::string helperPath_;
    Options options_;
    int epoll_ = -1;
    Live live_;
    std::vector<Abandoned> abandoned_;
    std::string inbox_;
    std::uint32_t nextId_ = 1;
    std::uint32_t id_ = 0; // of the listing out, 0 when none
    std::string folder_;   // the folder of the listing, while one is out or after it ended
    Clock::time_point due_{};
    ListingState state_ = ListingState::Idle;
    ListingNews news_;
    bool newsWaiting_ = false; // take() has something to give even with nothing to read
};

// Where dravik-lister is looked for by default: next to the running executable.
std::string defaultListerPath();

} // namespace dravik::folders
