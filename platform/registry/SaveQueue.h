#pragma once
// Commits that must not keep their caller waiting, neither for another writer of the store nor
// for the writing itself. A writer thread of its own waits for the lock and commits every
// queued save of the store, in the order they came, as one commit (a later write of a value
// supersedes an earlier one, and what other programs wrote meanwhile survives, as with every
// commit).
#include "platform/registry/Registry.h"
#include "platform/registry/StoreLock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace dravik::registry {

struct SaveOutcome {
    enum class State {
        Saved,   // on the disk
        Waiting, // the lock is still held past the deadline; the save stays queued
        Refused, // not saved and dropped: error says why
    };
    State state = State::Saved;
    std::string error;
    std::vector<std::string> problems; // notices that did not stop the save (a file set aside)
};

class SaveQueue {
public:
    // Called once for Saved or Refused, and before that at most once for Waiting, on the
    // writer thread.
    using Done = std::function<void(const SaveOutcome &)>;

    enum class WhenBusy {
        Wait,   // past the deadline: told Waiting, kept until the lock is free
        Refuse, // past the deadline: Refused, and so is every later save of the same chain
    };

    // The one queue of this process: saves of all parts of the program keep their order.
    static SaveQueue &shared();

    SaveQueue() = default;
    ~SaveQueue(); // waits up to the deadline for what is queued, then drops the rest
    SaveQueue(const SaveQueue &) = delete;
    SaveQueue &operator=(const SaveQueue &) = delete;

    // Commits reg's deferred changes (reg.deferCommits() was called). chain: saves built on
    // one another (one drive's favourites), so that refusing one refuses those queued after it.
    // Gives the save's number, for withdraw().
    using Ticket = std::uint64_t;
    Ticket commit(Registry &reg, WhenBusy whenBusy, std::string chain, Done done);

    // Drops those saves that are still waiting, unsaved and untold (their owner is gone).
    void withdraw(const std::set<Ticket> &tickets);

    // Waits until every save handed over so far has been committed or refused and its outcome
    // handed to its Done, or until limit has passed. True when none is left.
    bool waitIdle(std::chrono::milliseconds limit);

    // How long a save waits for the lock before Waiting or Refused.
    void setDeadline(std::chrono::milliseconds deadline) { deadline_ = deadline; }

private:
    struct Job {
        std::string path;
        // What the registry object held: its changes, and the document it read, if it read one
        // (which holds what survived of a file that was set aside).
        std::shared_ptr<detail::RegistryState> state;
        WhenBusy whenBusy;
        std::string chain;
        std::chrono::steady_clock::time_point due;
        bool toldWaiting = false;
        Done done;
        std::vector<std::string> problems; // met while the changes were made
        Ticket ticket = 0;
    };
    void run();
    // Under the lock of mutex_: takes the jobs at the head that share the first one's store.
    std::vector<Job> takeHead();
    void refuseExpired(std::vector<Job> &jobs, const std::string &error,
                       std::vector<std::pair<Done, SaveOutcome>> &calls);
    void dropWithdrawn(std::vector<Job> &jobs);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool working_ = false; // the writer holds jobs, or is telling their outcomes
    std::deque<Job> queue_;
    bool stopping_ = false;
    Ticket lastTicket_ = 0;
    std::set<Ticket> withdrawn_; // of the jobs the writer holds
    std::chrono::milliseconds deadline_ = kLockDeadline;
    std::thread writer_;
};

} // namespace dravik::registry
