// The layer with the probe keeping the period: a drive that changes is told within one period,
// drives that do not change wake nobody, and a new period (zero too) reaches the probe at once.
// The mount table is a fixture holding only the test's own tmpfs, so that nothing else on this
// machine (the root file system changes whenever anything writes) is read.
#include "tests/platform/volumes/MountFixtures.h"
#include "tests/support/PrivateMounts.h"

#include <filesystem>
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
        const std::string table = dravik::test::mountTableOf(drive_);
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
        int clockWakes = 0;        // times the layer's own clock called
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
            const auto wake = volumes_->wakeTime();
            if (wake && *wake < next)
                next = *wake;
            if (next < end)
                ++w.clockWakes;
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

// Past the probe's beat too: a healthy probe is left to its own kernel timer (ProbeWireTest),
// so neither its writes nor the layer's clock wake the layer, and it is not taken for gone.
TEST_F(ProbeWatchTest, AHealthyProbeWakesNothingForLongerThanItsBeat) {
    volumes_->setPeriod(500ms);
    (void)watchFor(300ms);
    const pid_t probe = volumes_->probePid();
    const Woken idle = watchFor(ProbeClient::kQuietBeat + 1500ms);
    EXPECT_EQ(idle.wakes, 0) << "the probe wrote to show itself alive";
    EXPECT_EQ(idle.clockWakes, 0) << "the layer woke to look for the probe's silence";
    EXPECT_EQ(volumes_->probePid(), probe) << "a healthy probe was given up on";
}

// What the probe's threads did: times they slept and woke, and their time on a processor.
struct ThreadTotals {
    long long wakeUps = 0;
    long long cpuNs = 0;
};

ThreadTotals totalsOf(pid_t pid) {
    ThreadTotals t;
    std::error_code ec;
    for (const auto &task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                t.wakeUps += std::stoll(line.substr(line.find(':') + 1));
        long long ns = 0;
        std::ifstream(task.path() / "schedstat") >> ns;
        t.cpuNs += ns;
    }
    return t;
}

// The period is the probe's own wait: it sleeps between ticks and wakes once for each.
TEST_F(ProbeWatchTest, TheProbeSleepsBetweenTicksAndWakesOnceForEach) {
    constexpr auto period = 50ms;
    volumes_->setPeriod(period);
    (void)watchFor(200ms);
    const pid_t probe = volumes_->probePid();
    const ThreadTotals before = totalsOf(probe);
    const auto start = Clock::now();
    (void)watchFor(1s);
    const ThreadTotals after = totalsOf(probe);
    const long long ticks = millisSince(start) / period.count();
    const long long wakes = after.wakeUps - before.wakeUps;
    EXPECT_GE(wakes, ticks / 2) << "the ticks do not wake it";
    // A call that a busy machine makes slow wakes its watchdog too: some slack for those.
    EXPECT_LE(wakes, ticks * 3 / 2 + 5) << "woken more than once a tick";
    EXPECT_LT(after.cpuNs - before.cpuNs, 100'000'000) << "busy between ticks: 0.1 s of CPU in 1 s";
    EXPECT_EQ(volumes_->probePid(), probe);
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

// A drive's quiet range keeps the probe from telling free sizes within it, and no message is
// needed for a new range; what leaves it, a new total, or a range dropped is told again.
TEST_F(ProbeWatchTest, FreeSizesWithinTheQuietRangeAreNotTold) {
    constexpr auto period = 100ms;
    volumes_->setPeriod(period);
    (void)watchFor(100ms);
    const std::uint64_t shown = freeBytes();
    // Room for two files below what is shown, not for three.
    volumes_->setQuietRange(letter_, FreeRange{shown - 2 * 256 * 1024, shown});
    fill("a");
    fill("b");
    const Woken quiet = watchFor(5 * period);
    EXPECT_TRUE(quiet.letters.empty()) << "a size within the range was told";
    EXPECT_EQ(quiet.wakes, 0);
    EXPECT_EQ(freeBytes(), shown) << "the layer still has the size it was told";

    fill("c");
    Woken told = watchFor(1s, [](const Woken &w) { return !w.letters.empty(); });
    EXPECT_EQ(told.letters, std::vector<char>{letter_});
    EXPECT_EQ(freeBytes(), shown - 3 * 256 * 1024);

    // A range that holds every size: only what else it reads is told, here nothing; then,
    // without it, every change is.
    volumes_->setQuietRange(letter_, FreeRange{0, UINT64_MAX});
    std::filesystem::remove(drive_ + "/a");
    EXPECT_TRUE(watchFor(3 * period).letters.empty());
    volumes_->setQuietRange(letter_, std::nullopt);
    told = watchFor(1s, [](const Woken &w) { return !w.letters.empty(); });
    EXPECT_EQ(told.letters, std::vector<char>{letter_}) << "a dropped range still held";
    EXPECT_EQ(freeBytes(), shown - 2 * 256 * 1024);
}

// The range belongs to the drive's path in the watch as it stands: a new watch (another
// period) keeps it, and a probe started afresh is given it too.
TEST_F(ProbeWatchTest, TheQuietRangeHoldsForANewWatchAndAFreshProbe) {
    volumes_->setPeriod(100ms);
    (void)watchFor(100ms);
    const std::uint64_t shown = freeBytes();
    volumes_->setQuietRange(letter_, FreeRange{shown - 256 * 1024, shown});
    volumes_->setPeriod(150ms);
    fill("a");
    EXPECT_TRUE(watchFor(500ms).letters.empty()) << "a new watch lost the range";

    const pid_t first = volumes_->probePid();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    (void)watchFor(1s, [&](const Woken &) { return volumes_->probePid() != first; });
    (void)watchFor(300ms);
    ASSERT_NE(volumes_->probePid(), first);
    // The fresh probe told whatever it found first; from then on the range holds.
    const std::uint64_t now = freeBytes();
    std::filesystem::remove(drive_ + "/a");
    volumes_->setQuietRange(letter_, FreeRange{now, now + 256 * 1024});
    EXPECT_TRUE(watchFor(500ms).letters.empty()) << "the fresh probe has no range";
    EXPECT_EQ(freeBytes(), now);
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
