#pragma once
// The volume double of a layer that keeps the period itself, as the probe does: it records the
// periods it is given, and tell() announces a drive that changed through the wake handle.
#include "tests/support/FakeVolumes.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace dravik::testing {

class PeriodKeepingVolumes : public FakeVolumes {
public:
    PeriodKeepingVolumes() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~PeriodKeepingVolumes() override { ::close(fd_); }
    PeriodKeepingVolumes(const PeriodKeepingVolumes &) = delete;
    PeriodKeepingVolumes &operator=(const PeriodKeepingVolumes &) = delete;

    std::vector<std::chrono::milliseconds> periods; // as given, in order
    std::vector<char> toldAgain;                    // tellAtNextReading, in order

    // The drive reads `space` now, and the layer says so.
    void tell(char letter, volumes::FreeSpace space) {
        drives[letter].space = space;
        changed_.push_back(letter);
        const std::uint64_t one = 1;
        (void)!::write(fd_, &one, sizeof one);
    }

    bool keepsPeriod() const override { return true; }
    void setPeriod(std::chrono::milliseconds period) override { periods.push_back(period); }
    void tellAtNextReading(char letter) override { toldAgain.push_back(letter); }
    std::intptr_t wakeHandle() const override { return fd_; }
    std::vector<char> takeAnswers() override {
        std::uint64_t count = 0;
        (void)!::read(fd_, &count, sizeof count);
        return std::exchange(changed_, {});
    }

private:
    int fd_;
    std::vector<char> changed_;
};

} // namespace dravik::testing
