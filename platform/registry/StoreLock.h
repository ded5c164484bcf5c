#pragma once
// The exclusive lock every writer of one store holds while it reads, merges and replaces the
// file: flock on "<store>.lock" beside it.
#include <chrono>
#include <string>

namespace dravik::registry {

// How long a writer waits for another one before it gives up this save: long enough for any
// commit of a sane store, short enough that the window never seems to hang.
inline constexpr std::chrono::milliseconds kLockDeadline{2000};

class StoreLock {
public:
    // Throws StoreBusy when the lock cannot be had within the deadline, RegistryError when the
    // lock file is not one this program may trust (a link, not a plain file, another user's).
    explicit StoreLock(const std::string &storeFile,
                       std::chrono::milliseconds deadline = kLockDeadline);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    int fd_ = -1;
};

} // namespace dravik::registry
