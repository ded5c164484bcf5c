#pragma once
// The volume double with a change handle: change() makes it readable, as a mount would.
#include "tests/support/FakeVolumes.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace dravik::testing {

class ChangingVolumes : public FakeVolumes {
public:
    ChangingVolumes() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~ChangingVolumes() override { ::close(fd_); }
    ChangingVolumes(const ChangingVolumes &) = delete;
    ChangingVolumes &operator=(const ChangingVolumes &) = delete;

    int taken = 0;               // takeChanges calls
    bool nothingChanged = false; // takeChanges drains the handle but finds nothing

    void change() {
        const std::uint64_t one = 1;
        (void)!::write(fd_, &one, sizeof one);
    }
    std::intptr_t changeHandle() const override { return fd_; }
    bool takeChanges() override {
        ++taken;
        std::uint64_t count = 0;
        return ::read(fd_, &count, sizeof count) == sizeof count && !nothingChanged;
    }
    int fullScans() const {
        int n = 0;
        for (const char l : scans)
            n += l == 0;
        return n;
    }

private:
    int fd_;
};

} // namespace dravik::testing
