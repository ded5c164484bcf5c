#pragma once
// A child process that holds the writers' lock of a store until released, as another program
// saving to it would.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/registry/SaveQueue.h"

#include <chrono>
#include <string>

namespace dravik::test {

class LockHolder {
public:
    explicit LockHolder(const std::string &store) {
        // Not while this process's writer thread holds the lock: the child would inherit it,
        // and a lock of its own would then wait for itself.
        registry::SaveQueue::shared().waitIdle(std::chrono::seconds(10));
        int held[2];
        if (::pipe(held) != 0 || ::pipe(release_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open((store + ".lock").c_str(), O_RDONLY | O_CREAT, 0600);
            const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
            (void)!::write(held[1], locked ? "y" : "n", 1);
            char go;
            (void)!::read(release_[0], &go, 1);
            ::_exit(0);
        }
        char answer = 0;
        holding_ = ::read(held[0], &answer, 1) == 1 && answer == 'y';
        ::close(held[0]);
        ::close(held[1]);
    }
    ~LockHolder() { release(); }
    bool holding() const { return holding_; }
    void release() {
        if (pid_ <= 0)
            return;
        (void)!::write(release_[1], "x", 1);
        ::waitpid(pid_, nullptr, 0);
        ::close(release_[0]);
        ::close(release_[1]);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool holding_ = false;
};

} // namespace dravik::test
