// The layer with the probe keeping the period: a drive that changes is told within one period,
// drives that do not change wake nobody, and a new period (zero too) reaches the probe at once.
// The mount table is a fixture holding only the test's own tmpfs, so that nothing else on this
// machine (the root file system changes whenever anything writes) is read.
#include "tests/platform/volumes/MountFixtures.h"

#include <fstream>

namespace dravik::volumes {
namespace {

using namespace std::chrono_literals;

class ProbeWatchTest : public RealMountsTest {
protected:
    void SetUp() override {
        REQUIRE_NAMESPACE();
        drive_ = dir("watched");
        mountTmpfs(drive_, "2m");
        // The live table's line for it, alone.
        std::ifstream in("/proc/self/mountinfo");
        std::string line, table;
        while (std::getline(in, line))
            if (line.find(" " + drive_ + " ") != std::string::npos)
                table += line + "\n";
        ASSERT_FALSE(table.empty());
        test::writeFile(tmp_ / "mountinfo", table);
        test::writeFile(tmp_ / "fstab", "");
        LinuxVolumesOptions o;
        o.probePath = DRAVIK_PROBE_PATH;
        o.letterStore = &store_;
        o.mountTable = tmp_ / "mountinfo";
        o.fstab = tmp_ / "fstab";
        volumes_ = std::make_unique<LinuxVolumes>(o);
        scan(*volumes_);
        letter_ = letterOf(*volumes_, drive_);
        ASSERT_NE(letter_, 0);
        ASSERT_TRUE(volumes_->diskFreeSpace(letter_));
    }

    struct Woken {
        int wakes = 0;             // times the wake handle turned readable
        std::vector<char> letters; // told as changed
    };
    // Waits on the layer's handle and clock as the window does, for `time` or until `until`
    // holds.
    template <typename Until>
    Woken watchFor(std::chrono::milliseconds time, Until until) {
        Woken w;
        const auto end = Clock::now() + time;
        while (Clock::now() < end && !until(w)) {
            auto next = end;
            if (const auto wake = volumes_->wakeTime(); wake && *wake < next)
                next = *wake;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
            pollfd p{static_cast<int>(volumes_->wakeHandle()), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count() + 1))) > 0)
                ++w.wakes;
            for (const char l : volumes_->takeAnswers())
                w.letters.push_back(l);
        }
        return w;
    }
    Woken watchFor(std::chrono::milliseconds time) {
        return watchFor(time, [](const Woken &) { return false; });
    }
    std::uint64_t freeBytes() { return volumes_->diskFreeSpace(letter_)->freeBytes; }
    void fill(const std::string &name) {
        std::ofstream(drive_ + "/" + name) << std::string(256 * 1024, 'x');
    }

    std::string drive_;
    std::unique_ptr<LinuxVolumes> volumes_;
    char letter_ = 0;
};

TEST_F(ProbeWatchTest, UnchangedDriveWakesNothingAndAChangedOneIsToldWithinAPeriod) {
    constexpr auto period = 200ms;
    volumes_->setPeriod(period);
    (void)watchFor(100ms); // the first reading, at once, finds it as the scan did
    // Ten periods, shorter than the beat: nothing at all wakes the layer.
    static_assert(10 * period < ProbeClient::kQuietBeat);
    const Woken idle = watchFor(10 * period);
    EXPECT_TRUE(idle.letters.empty()) << "an unchanged drive was told";
    EXPECT_EQ(idle.wakes, 0);

    const std::uint64_t before = freeBytes();
    fill("a");
    const auto changedAt = Clock::now();
    const Woken told = watchFor(2s, [](const Woken &w) { return !w.letters.empty(); });
    EXPECT_EQ(told.letters, std::vector<char>{letter_});
    EXPECT_LE(millisSince(changedAt), 200 + 100) << "not told within one period";
    EXPECT_EQ(freeBytes(), before - 256 * 1024);
}

TEST_F(ProbeWatchTest, NewPeriodAndPeriodZeroReachTheProbeAtOnce) {
    volumes_->setPeriod(1h);
    (void)watchFor(100ms);
    volumes_->setPeriod(100ms); // at once, not when the hour is over
    fill("a");
    Woken told = watchFor(1s, [](const Woken &w) { return !w.letters.empty(); });
    EXPECT_EQ(told.letters, std::vector<char>{letter_});

    volumes_->setPeriod(0ms);
    (void)watchFor(50ms);
    const std::uint64_t shown = freeBytes();
    fill("b");
    const Woken stopped = watchFor(1s);
    EXPECT_TRUE(stopped.letters.empty()) << "read with the period at zero";
    EXPECT_EQ(stopped.wakes, 0) << "the stopped probe still wrote";
    EXPECT_EQ(freeBytes(), shown);

    volumes_->setPeriod(100ms); // read at once when it starts again
    told = watchFor(1s, [](const Woken &w) { return !w.letters.empty(); });
    EXPECT_EQ(told.letters, std::vector<char>{letter_});
    EXPECT_EQ(freeBytes(), shown - 256 * 1024);
}

// A probe that is stopped is told by the kernel: it is replaced, and the drive that changed
// meanwhile is told, well before any heartbeat would have been missed.
TEST_F(ProbeWatchTest, StoppedProbeIsReplacedAtOnce) {
    volumes_->setPeriod(1000ms);
    (void)watchFor(100ms);
    const pid_t stopped = volumes_->probePid();
    const std::uint64_t before = freeBytes();
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    fill("a");
    const auto stoppedAt = Clock::now();
    const Woken told = watchFor(3s, [](const Woken &w) { return !w.letters.empty(); });
    EXPECT_EQ(told.letters, std::vector<char>{letter_});
    EXPECT_LT(millisSince(stoppedAt), 500) << "found only by its silence";
    EXPECT_NE(volumes_->probePid(), stopped);
    EXPECT_EQ(freeBytes(), before - 256 * 1024);
}

// A row written from a one-drive refresh is told again at the next reading, so the whole row
// comes back with the next tick even though the drive did not change.
TEST_F(ProbeWatchTest, DriveToldAtTheNextReadingIsToldUnchanged) {
    volumes_->setPeriod(100ms);
    (void)watchFor(100ms);
    EXPECT_TRUE(watchFor(300ms).letters.empty());
    volumes_->tellAtNextReading(letter_);
    const Woken told = watchFor(1s, [](const Woken &w) { return !w.letters.empty(); });
    EXPECT_EQ(told.letters, std::vector<char>{letter_});
}

} // namespace
} // namespace dravik::volumes
