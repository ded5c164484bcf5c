// The probe's supervision: a probe that dies, stops, goes deaf, talks garbage or cannot be
// started is given up on and replaced, healthy drives keep being read, a call stuck in a
// probe given up on waits for that probe to end, and the user is told once.
#include "platform/volumes/ProbeClient.h"
#include "tests/platform/volumes/MountFixtures.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace dravik::volumes {
namespace {

using namespace std::chrono_literals;

// Children of this process that have ended and not been waited for.
int zombieChildren() {
    int zombies = 0;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator("/proc", ec)) {
        std::ifstream in(e.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat))
            continue;
        const size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        long parent = 0;
        std::istringstream rest(stat.substr(close + 2));
        rest >> state >> parent;
        zombies += state == 'Z' && parent == ::getpid();
    }
    return zombies;
}

long residentKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

std::unique_ptr<LinuxVolumes> layerWith(const std::string &probePath, MemoryLetterStore &store,
                                        std::chrono::milliseconds deadline = 300ms) {
    LinuxVolumesOptions o;
    o.probePath = probePath;
    o.letterStore = &store;
    o.deadline = deadline;
    return std::make_unique<LinuxVolumes>(o);
}

// Scans every 100 ms for a while, as a short refresh period would, until `done` holds.
template <typename Done>
bool scanUntil(LinuxVolumes &v, std::chrono::milliseconds limit, Done done) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        scan(v);
        if (done())
            return true;
        pumpFor(v, 100ms);
    }
    return false;
}

struct BrokenProbe {
    const char *name;
    const char *path;
    const char *told; // what the problem says about it
};

class BrokenProbeTest : public ::testing::TestWithParam<BrokenProbe> {};

TEST_P(BrokenProbeTest, DrivesAreUnreadableTheUserIsToldOnceAndNothingIsLeftBehind) {
    MemoryLetterStore store;
    {
        auto v = layerWith(GetParam().path, store);
        const auto t = Clock::now();
        v->beginScan();
        EXPECT_LT(millisSince(t), 100) << "the scan waited for the probe";
        settle(*v);
        EXPECT_LT(millisSince(t), 1000) << "a scan took longer than two deadlines";
        EXPECT_FALSE(v->diskFreeSpace('C'));
        EXPECT_EQ(v->mountPoint('C'), "/");

        // Retried in the background, with restarts backing off.
        std::string problem;
        const long before = residentKiB();
        for (int i = 0; i < 30; ++i) {
            scan(*v);
            pumpFor(*v, 100ms);
            if (problem.empty())
                problem = v->takeProblem();
            else
                EXPECT_EQ(v->takeProblem(), "") << "told twice";
            EXPECT_LE(v->abandonedProbes(), 3u);
        }
        EXPECT_NE(problem.find(GetParam().path), std::string::npos) << problem;
        EXPECT_NE(problem.find(GetParam().told), std::string::npos) << problem;
        EXPECT_LT(residentKiB() - before, 4096) << "memory grew while the probe misbehaved";
    }
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(zombieChildren(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    ProbeTest, BrokenProbeTest,
    ::testing::Values(BrokenProbe{"Missing", "/nonexistent/dravik-probe", "No such file"},
                      BrokenProbe{"Silent", DRAVIK_SILENT_PROBE_PATH, "did not answer"},
                      BrokenProbe{"Crashing", DRAVIK_CRASH_PROBE_PATH, "signal 6"},
                      BrokenProbe{"EndingAfterItsConnection", DRAVIK_LINGERING_PROBE_PATH,
                                  "signal 6"},
                      BrokenProbe{"Garbage", DRAVIK_GARBAGE_PROBE_PATH, "makes no sense"}),
    [](const auto &param) { return std::string(param.param.name); });

char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat) || stat.rfind(')') == std::string::npos)
        return 0;
    return stat[stat.rfind(')') + 2];
}

// The checks on a probe that lingers after closing its end back off; once it has ended, the
// kernel's word is enough, so no ended probe waits out a check as a zombie.
TEST(ProbeTest, AProbeGivenUpOnIsWaitedForAsSoonAsItEnds) {
    MemoryLetterStore store;
    auto v = layerWith(DRAVIK_LINGERING_PROBE_PATH, store);
    v->beginScan();
    const pid_t lingering = v->probePid();
    ASSERT_GT(lingering, 0);
    auto pumpUntil = [&](Clock::time_point end, auto done) {
        while (!done() && Clock::now() < end) {
            pollfd p{static_cast<int>(v->wakeHandle()), POLLIN, 0};
            ::poll(&p, 1, 1);
            v->takeAnswers();
        }
    };
    pumpUntil(Clock::now() + 3s, [&] { return v->probePid() != lingering; });
    ASSERT_NE(v->probePid(), lingering) << "the probe that closed its end was not given up on";
    // Past its first check, so that the next is tens of milliseconds off.
    pumpUntil(Clock::now() + 25ms, [] { return false; });
    if (const char state = processState(lingering); state == 'Z' || state == 0)
        GTEST_SKIP() << "the probe ended by itself before it could be ended here (a busy machine)";
    ASSERT_EQ(::kill(lingering, SIGKILL), 0);
    while (processState(lingering) != 'Z')
        std::this_thread::sleep_for(100us);
    // The kernel's word turns the handle readable; the look it wakes waits for the probe.
    pollfd p{static_cast<int>(v->wakeHandle()), POLLIN, 0};
    while (::poll(&p, 1, 1000) < 0 && errno == EINTR) {
    }
    v->takeAnswers();
    errno = 0;
    EXPECT_EQ(::waitpid(lingering, nullptr, WNOHANG), -1) << "left a zombie until its next check";
    EXPECT_EQ(errno, ECHILD);
}

TEST(ProbeTest, DrivesComeBackWhenTheProbeDoes) {
    test::TempDir tmp;
    const std::string path = tmp / "dravik-probe";
    MemoryLetterStore store;
    auto v = layerWith(path, store);
    scan(*v);
    EXPECT_FALSE(v->diskFreeSpace('C'));
    EXPECT_NE(v->takeProblem(), "");
    std::filesystem::copy_file(DRAVIK_PROBE_PATH, path);
    EXPECT_TRUE(scanUntil(*v, 5s, [&] { return v->diskFreeSpace('C').has_value(); }))
        << "C: did not come back once the probe was there";
}

TEST(ProbeTest, StoppedProbeIsReplacedAndDrivesStayFresh) {
    MemoryLetterStore store;
    auto v = layerWith(DRAVIK_PROBE_PATH, store);
    scan(*v);
    ASSERT_TRUE(v->diskFreeSpace('C'));
    const pid_t stopped = v->probePid();
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    const auto t = Clock::now();
    scan(*v);
    EXPECT_TRUE(v->diskFreeSpace('C')) << "C: went blank while its probe was replaced";
    EXPECT_LT(millisSince(t), 900);
    EXPECT_NE(v->probePid(), stopped);
    // The stopped one was killed and reaped.
    pumpFor(*v, 200ms);
    errno = 0;
    EXPECT_EQ(::waitpid(stopped, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(v->abandonedProbes(), 0u);
    EXPECT_EQ(v->takeProblem(), "") << "one replaced probe is nothing to tell the user";
}

class HungProbeTest : public HungMountTest {
protected:
    std::uint64_t healthyFree(LinuxVolumes &v) {
        const auto space = v.diskFreeSpace(letterOf(v, healthy_));
        return space ? space->freeBytes : 0;
    }
    void fillHealthy() { std::ofstream(healthy_ + "/filler") << std::string(512 * 1024, 'x'); }
    void touchHang() { test::writeFile(flag_, ""); }
    static int threadsOfProbe(pid_t pid) {
        std::error_code ec;
        return static_cast<int>(std::distance(
            std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec),
            std::filesystem::directory_iterator{}));
    }
};

TEST_F(HungProbeTest, ProbeKilledWhileAMountHangsIsReplacedAndItsStuckCallWaitsForIt) {
    MemoryLetterStore store;
    auto v = layerWith(DRAVIK_PROBE_PATH, store);
    scan(*v);
    const char hung = letterOf(*v, hung_);
    ASSERT_NE(hung, 0);
    EXPECT_FALSE(v->diskFreeSpace(hung));
    const std::uint64_t before = healthyFree(*v);
    ASSERT_GT(before, 0u);

    // Its thread stuck in the kernel keeps the killed probe, and its socket, alive.
    const pid_t killed = v->probePid();
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    fillHealthy();
    const auto t = Clock::now();
    scan(*v);
    EXPECT_LT(millisSince(t), 900);
    EXPECT_EQ(healthyFree(*v), before - 512 * 1024) << "the healthy drive was not read afresh";
    EXPECT_NE(v->probePid(), killed);
    EXPECT_EQ(v->abandonedProbes(), 1u);
    scan(*v);
    EXPECT_FALSE(v->diskFreeSpace(hung)) << "asked again while out in the killed probe";

    release(); // the stuck call returns, the kill takes effect, the probe is reaped
    EXPECT_TRUE(scanUntil(*v, 5s, [&] { return v->diskFreeSpace(hung).has_value(); }))
        << "the drive was not asked again through the fresh probe";
    EXPECT_EQ(v->abandonedProbes(), 0u);
    errno = 0;
    EXPECT_EQ(::waitpid(killed, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(HungProbeTest, ProbeStoppedWhileAMountHangsIsReplaced) {
    MemoryLetterStore store;
    auto v = layerWith(DRAVIK_PROBE_PATH, store);
    scan(*v);
    const std::uint64_t before = healthyFree(*v);
    const pid_t stopped = v->probePid();
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    fillHealthy();
    scan(*v);
    EXPECT_EQ(healthyFree(*v), before - 512 * 1024);
    EXPECT_NE(v->probePid(), stopped);
    EXPECT_FALSE(v->diskFreeSpace(letterOf(*v, hung_)));
}

// With the probe keeping the period and no scan asking anything, a probe killed or stopped
// while a mount hangs is still found and replaced, and the healthy drive's new size is told
// within 2 s at a 1 s period: death by its socket or its silence, a stop by its silence.
struct LostProbe {
    const char *name;
    int signal;
};

class LostWatchingProbeTest : public HungProbeTest,
                              public ::testing::WithParamInterface<LostProbe> {};

TEST_P(LostWatchingProbeTest, HealthyDriveIsToldWithinTwoSeconds) {
    MemoryLetterStore store;
    auto v = layerWith(DRAVIK_PROBE_PATH, store, 1000ms);
    scan(*v);
    const std::uint64_t before = healthyFree(*v);
    ASSERT_GT(before, 0u);
    v->setPeriod(1000ms);
    pumpFor(*v, 300ms);
    touchHang();
    pumpFor(*v, 1500ms); // the hung drive's reading is stuck in the probe now

    const pid_t lost = v->probePid();
    ASSERT_EQ(::kill(lost, GetParam().signal), 0);
    fillHealthy();
    const auto t = Clock::now();
    while (healthyFree(*v) == before && millisSince(t) < 5000)
        pumpFor(*v, 10ms);
    EXPECT_EQ(healthyFree(*v), before - 512 * 1024);
    EXPECT_LT(millisSince(t), 2000) << "the new size came late";
    EXPECT_NE(v->probePid(), lost);
    EXPECT_FALSE(v->diskFreeSpace(letterOf(*v, hung_)));
    const int threads = threadsOfProbe(v->probePid());
    pumpFor(*v, 2500ms);
    EXPECT_EQ(threadsOfProbe(v->probePid()), threads)
        << "the drive stuck in the lost probe was read again by the new one";
}

INSTANTIATE_TEST_SUITE_P(ProbeTest, LostWatchingProbeTest,
                         ::testing::Values(LostProbe{"Killed", SIGKILL},
                                           LostProbe{"Stopped", SIGSTOP}),
                         [](const auto &param) { return std::string(param.param.name); });

// The client alone: which calls go out, and when.
class ProbeClientTest : public HungMountTest {
protected:
    std::vector<ProbeClient::Settled> pump(ProbeClient &p, std::chrono::milliseconds time) {
        std::vector<ProbeClient::Settled> all;
        const auto end = Clock::now() + time;
        while (Clock::now() < end) {
            pollfd fd{p.wakeDescriptor(), POLLIN, 0};
            ::poll(&fd, 1, 10);
            for (auto &s : p.poll())
                all.push_back(std::move(s));
        }
        return all;
    }
    // Pumps until `done` holds (or a generous limit passes): what settled meanwhile.
    template <typename Done>
    std::vector<ProbeClient::Settled> pumpUntil(ProbeClient &p, Done done) {
        std::vector<ProbeClient::Settled> all;
        const auto end = Clock::now() + 20s;
        while (!done(all) && Clock::now() < end) {
            for (auto &s : pump(p, 10ms))
                all.push_back(std::move(s));
        }
        return all;
    }
    // Until `call` has settled, with or without an answer.
    std::vector<ProbeClient::Settled> pumpUntilSettled(ProbeClient &p,
                                                       const ProbeClient::Call &call) {
        return pumpUntil(p, [&](const auto &all) {
            bool found = false;
            answerTo(all, call, &found);
            return found;
        });
    }
    std::optional<probe::Reply> answerTo(const std::vector<ProbeClient::Settled> &settled,
                                         const ProbeClient::Call &call, bool *found = nullptr) {
        for (const auto &s : settled)
            if (s.call == call) {
                if (found)
                    *found = true;
                return s.reply;
            }
        if (found)
            *found = false;
        return std::nullopt;
    }
    ProbeClient::Call healthyCall() const { return {probe::Kind::StatVfs, healthy_}; }
};

TEST_F(ProbeClientTest, LateAnswerOnlyFreesItsCall) {
    ProbeClient probe(DRAVIK_PROBE_PATH, {200ms});
    const ProbeClient::Call stuck{probe::Kind::StatVfs, hung_};
    const ProbeClient::Call healthy{probe::Kind::StatVfs, healthy_};
    ASSERT_TRUE(probe.ask(stuck));
    bool settled = false;
    EXPECT_FALSE(answerTo(pump(probe, 400ms), stuck, &settled));
    EXPECT_TRUE(settled) << "the deadline did not settle the stuck call";
    EXPECT_TRUE(probe.isPending(stuck.kind, stuck.path));

    EXPECT_FALSE(probe.ask(stuck)) << "a stuck call was asked again";
    ASSERT_TRUE(probe.ask(healthy));
    const auto reply = answerTo(pumpUntilSettled(probe, healthy), healthy);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->totalBlocks * reply->fragmentSize, 2u * 1024 * 1024);

    release();
    const auto late =
        pumpUntil(probe, [&](const auto &) { return !probe.isPending(stuck.kind, stuck.path); });
    EXPECT_TRUE(late.empty()) << "a late answer was handed out";
    EXPECT_FALSE(probe.isPending(stuck.kind, stuck.path));
    ASSERT_TRUE(probe.ask(stuck)); // asked again, and answered now
    const auto fresh = answerTo(pumpUntilSettled(probe, stuck), stuck);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->totalBlocks * fresh->fragmentSize, 1000u * 4096);
}

TEST_F(ProbeClientTest, OnlyAFewGivenUpProbesAreKept) {
    ProbeClient probe(DRAVIK_PROBE_PATH, {100ms, 2});
    // Each probe gets a call of its own into the hung mount, and is then killed: all of them
    // stay stuck in the kernel.
    for (int i = 0; i < 4; ++i) {
        probe.ask({probe::Kind::StatVfs, hung_ + std::string(static_cast<size_t>(i), '/')});
        pump(probe, 350ms);
        if (probe.probePid() > 0)
            ::kill(probe.probePid(), SIGKILL);
        EXPECT_LE(probe.abandonedProbes(), 2u);
    }
    EXPECT_FALSE(probe.ask(healthyCall())) << "a probe was started beside two stuck ones";

    release();
    pumpUntil(probe, [&](const auto &) { return probe.abandonedProbes() == 0; });
    EXPECT_EQ(probe.abandonedProbes(), 0u) << "the ended probes were not reaped";
    bool asked = false;
    for (int i = 0; i < 40 && !asked; ++i) {
        asked = probe.ask(healthyCall());
        if (!asked)
            pump(probe, 100ms);
    }
    ASSERT_TRUE(asked);
    EXPECT_TRUE(answerTo(pumpUntilSettled(probe, healthyCall()), healthyCall()));
}

} // namespace
} // namespace dravik::volumes
