// The probe as the layer sees it on the wire: a healthy batch comes back in one write, with
// its heartbeat's answer in front, a heartbeat is not held behind a call that hangs, and
// later batches are read and answered while calls stay stuck. A watch is read at once and at
// each period, and only what changed is written; a watched path that hangs is told so once.
// The socket is a packet socket here, so that every write of the probe is a record of its own.
#include "platform/volumes/ProbeProtocol.h"
#include "tests/platform/volumes/MountFixtures.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

namespace dravik::volumes {
namespace {

using namespace std::chrono_literals;

class ProbeOnWire {
public:
    ProbeOnWire() {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(sv[1], 0);
            ::execl(DRAVIK_PROBE_PATH, "dravik-probe", nullptr);
            _exit(127);
        }
        ::close(sv[1]);
        socket_ = sv[0];
    }
    ~ProbeOnWire() {
        if (socket_ >= 0)
            ::close(socket_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool running() const { return socket_ >= 0 && pid_ > 0; }
    pid_t pid() const { return pid_; }

    // How the probe ended, once it has within `within`; nullopt while it has not.
    std::optional<int> endedWithin(std::chrono::milliseconds within) {
        const auto start = Clock::now();
        for (;;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            if (millisSince(start) >= within.count())
                return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
    }

    void send(const std::vector<probe::Request> &batch) {
        std::string out;
        for (const probe::Request &r : batch)
            probe::encode(out, r);
        ASSERT_EQ(::send(socket_, out.data(), out.size(), 0), ssize_t(out.size()));
    }

    // The replies of the probe's next write, or none when nothing came in time.
    std::vector<probe::Reply> nextWrite(std::chrono::milliseconds within) {
        pollfd p{socket_, POLLIN, 0};
        if (::poll(&p, 1, int(within.count())) != 1)
            return {};
        std::string record(1 << 16, '\0');
        const ssize_t n = ::recv(socket_, record.data(), record.size(), 0);
        record.resize(n > 0 ? size_t(n) : 0);
        std::vector<probe::Reply> replies;
        size_t pos = 0;
        probe::Reply r;
        while (probe::decode(record, pos, r) == probe::Decoded::Complete)
            replies.push_back(r);
        EXPECT_EQ(pos, record.size()) << "a write ended inside a reply";
        return replies;
    }

private:
    int socket_ = -1;
    pid_t pid_ = -1;
};

std::vector<std::uint32_t> idsOf(const std::vector<probe::Reply> &replies) {
    std::vector<std::uint32_t> ids;
    for (const probe::Reply &r : replies)
        ids.push_back(r.id);
    return ids;
}

TEST(ProbeWire, HealthyBatchComesBackInOneWriteBehindItsHeartbeat) {
    ProbeOnWire probe;
    ASSERT_TRUE(probe.running());
    TempDir tmp;
    for (int round = 0; round < 3; ++round) { // the first and the later batches alike
        const std::uint32_t base = 10 * std::uint32_t(round);
        probe.send({{base + 1, probe::Kind::Heartbeat, {}},
                    {base + 2, probe::Kind::StatVfs, "/"},
                    {base + 3, probe::Kind::StatVfs, tmp.path()},
                    {base + 4, probe::Kind::StatVfs, tmp.path() + "/missing"}});
        const std::vector<probe::Reply> replies = probe.nextWrite(2s);
        EXPECT_EQ(idsOf(replies),
                  (std::vector<std::uint32_t>{base + 1, base + 2, base + 3, base + 4}))
            << "round " << round;
        if (replies.size() == 4) {
            EXPECT_EQ(replies[0].kind, probe::Kind::Heartbeat);
            EXPECT_EQ(replies[1].error, 0);
            EXPECT_GT(replies[1].totalBlocks, 0u);
            EXPECT_EQ(replies[3].error, ENOENT);
        }
    }
}

TEST(ProbeWire, LoneHeartbeatIsAnsweredAtOnce) {
    ProbeOnWire probe;
    ASSERT_TRUE(probe.running());
    probe.send({{7, probe::Kind::Heartbeat, {}}});
    EXPECT_EQ(idsOf(probe.nextWrite(2s)), std::vector<std::uint32_t>{7});
}

long threadsOf(pid_t pid) {
    std::error_code ec;
    return std::distance(
        std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec),
        std::filesystem::directory_iterator{});
}

// The ids of what the probe writes until `count` replies have come, or `within` has passed.
std::vector<std::uint32_t> collect(ProbeOnWire &probe, size_t count,
                                   std::chrono::milliseconds within) {
    std::vector<std::uint32_t> ids;
    const auto end = Clock::now() + within;
    while (ids.size() < count && Clock::now() < end)
        for (std::uint32_t id : idsOf(probe.nextWrite(100ms)))
            ids.push_back(id);
    return ids;
}

using ProbeWireHang = HungMountTest;

TEST_F(ProbeWireHang, HeartbeatIsNotHeldBehindAHangingCall) {
    ProbeOnWire probe;
    ASSERT_TRUE(probe.running());
    probe.send({{1, probe::Kind::Heartbeat, {}},
                {2, probe::Kind::StatVfs, hung_},
                {3, probe::Kind::StatVfs, healthy_}});
    std::vector<std::uint32_t> seen;
    const auto start = Clock::now();
    // The call hangs until released: answers that come meanwhile were not held behind it,
    // however slowly a loaded machine brings them.
    while (seen.size() < 2 && Clock::now() - start < 10s)
        for (std::uint32_t id : idsOf(probe.nextWrite(10s)))
            seen.push_back(id);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 3}))
        << "the heartbeat waited for the hanging call";
    release();
    EXPECT_EQ(idsOf(probe.nextWrite(2s)), std::vector<std::uint32_t>{2});
}

// The thread that reads is the one that gets stuck: reading must pass to another, each time.
TEST_F(ProbeWireHang, LaterBatchesAreAnsweredWhileCallsStayStuck) {
    ProbeOnWire probe;
    ASSERT_TRUE(probe.running());
    std::vector<std::uint32_t> stuck;
    for (std::uint32_t round = 0; round < 3; ++round) {
        const std::uint32_t base = 10 * round;
        const std::string hung = hung_ + std::string(round, '/'); // a call of its own each time
        probe.send({{base + 1, probe::Kind::Heartbeat, {}},
                    {base + 2, probe::Kind::StatVfs, hung},
                    {base + 3, probe::Kind::StatVfs, healthy_}});
        stuck.push_back(base + 2);
        EXPECT_EQ(collect(probe, 2, 10s), (std::vector<std::uint32_t>{base + 1, base + 3}))
            << "round " << round;
        probe.send(
            {{base + 4, probe::Kind::Heartbeat, {}}, {base + 5, probe::Kind::StatVfs, healthy_}});
        EXPECT_EQ(collect(probe, 2, 10s), (std::vector<std::uint32_t>{base + 4, base + 5}))
            << "round " << round << ": the batch after the hanging call was not served";
    }

    // Each stuck call is answered once, when it returns, and nothing else comes.
    release();
    std::vector<std::uint32_t> late = collect(probe, stuck.size(), 3s);
    std::sort(late.begin(), late.end());
    EXPECT_EQ(late, stuck);
    EXPECT_TRUE(probe.nextWrite(200ms).empty()) << "an answer came twice";

    // The threads that were stuck take over the next time, rather than new ones.
    const long threads = threadsOf(probe.pid());
    test::writeFile(flag_, "");
    probe.send({{41, probe::Kind::Heartbeat, {}},
                {42, probe::Kind::StatVfs, hung_},
                {43, probe::Kind::StatVfs, healthy_}});
    EXPECT_EQ(collect(probe, 2, 1s), (std::vector<std::uint32_t>{41, 43}));
    EXPECT_EQ(threadsOf(probe.pid()), threads) << "a thread was added beside idle ones";
    release();
    EXPECT_EQ(collect(probe, 1, 2s), std::vector<std::uint32_t>{42});
    probe.send({{51, probe::Kind::Heartbeat, {}}, {52, probe::Kind::StatVfs, healthy_}});
    EXPECT_EQ(collect(probe, 2, 1s), (std::vector<std::uint32_t>{51, 52}));
}

probe::Request watchOf(std::vector<std::string> paths, std::chrono::milliseconds period,
                       std::chrono::milliseconds beat = 60s,
                       std::chrono::milliseconds deadline = 300ms) {
    return probe::watchRequest(probe::WatchList{period, deadline, beat, std::move(paths)});
}

// The readings among the next write's replies, as path and error.
std::vector<std::pair<std::string, int>> readingsOf(const std::vector<probe::Reply> &replies) {
    std::vector<std::pair<std::string, int>> readings;
    for (const probe::Reply &r : replies)
        if (r.kind == probe::Kind::Reading)
            readings.emplace_back(r.path, r.error);
    return readings;
}

using Readings = std::vector<std::pair<std::string, int>>;

// The readings of the probe's next write that has any: a heartbeat telling a new beat may
// come first, in a write of its own.
Readings nextReadings(ProbeOnWire &probe, std::chrono::milliseconds within) {
    const auto start = Clock::now();
    for (;;) {
        const auto left = within - std::chrono::milliseconds(millisSince(start));
        const std::vector<probe::Reply> write = probe.nextWrite(std::max(left, 1ms));
        if (write.empty() || !readingsOf(write).empty())
            return readingsOf(write);
    }
}

TEST_F(ProbeWireHang, WatchIsReadAtOnceThenOnlyWhatChangedIsWritten) {
    ProbeOnWire probe;
    ASSERT_TRUE(probe.running());
    probe.send({watchOf({healthy_}, 100ms)});
    const std::vector<probe::Reply> first = probe.nextWrite(1s);
    ASSERT_EQ(readingsOf(first), (Readings{{healthy_, 0}})) << "not read at once";
    EXPECT_EQ(first[0].totalBlocks * first[0].fragmentSize, 2u * 1024 * 1024);

    EXPECT_TRUE(probe.nextWrite(600ms).empty()) << "an unchanged drive was written about";

    std::ofstream(healthy_ + "/filler") << std::string(256 * 1024, 'x');
    const auto changedAt = Clock::now();
    const std::vector<probe::Reply> changed = probe.nextWrite(1s);
    ASSERT_EQ(readingsOf(changed), (Readings{{healthy_, 0}}));
    EXPECT_LT(millisSince(changedAt), 300) << "not told within the period";
    EXPECT_LT(changed[0].availableBlocks, first[0].availableBlocks);

    // Period zero: nothing is read; a new period: read at once.
    probe.send({watchOf({healthy_}, 0ms)});
    std::filesystem::remove(healthy_ + "/filler");
    EXPECT_TRUE(probe.nextWrite(600ms).empty()) << "read with the period at zero";
    probe.send({watchOf({healthy_}, 1h)});
    EXPECT_EQ(readingsOf(probe.nextWrite(1s)), (Readings{{healthy_, 0}}))
        << "the new period was not applied at once";

    // A forgotten path is told at its next reading, changed or not.
    probe.send({watchOf({healthy_}, 100ms)});
    EXPECT_TRUE(probe.nextWrite(300ms).empty());
    probe.send({{0, probe::Kind::Forget, healthy_}});
    EXPECT_EQ(readingsOf(probe.nextWrite(1s)), (Readings{{healthy_, 0}}));
}

TEST_F(ProbeWireHang, WatchedPathThatHangsIsToldOnceAndNotReadAgainUntilItReturns) {
    release(); // it answers at first
    ProbeOnWire probe;
    ASSERT_TRUE(probe.running());
    probe.send({watchOf({hung_, healthy_}, 50ms)});
    EXPECT_EQ(readingsOf(probe.nextWrite(1s)), (Readings{{hung_, 0}, {healthy_, 0}}));
    const long threads = threadsOf(probe.pid());

    test::writeFile(flag_, "");
    const auto hungAt = Clock::now();
    EXPECT_EQ(nextReadings(probe, 2s), (Readings{{hung_, ETIMEDOUT}}));
    EXPECT_LT(millisSince(hungAt), 1000) << "told long after the deadline";
    // Healthy drives are still read while it hangs; the hung one is not asked again.
    std::ofstream(healthy_ + "/filler") << std::string(256 * 1024, 'x');
    EXPECT_EQ(readingsOf(probe.nextWrite(1s)), (Readings{{healthy_, 0}}));
    EXPECT_TRUE(probe.nextWrite(500ms).empty()) << "the hang was told again";
    // Read again at each tick, it would hang a thread a tick: a dozen by now. A healthy call
    // that a busy machine makes slow hands the lead on too, and may add one or two.
    EXPECT_LE(threadsOf(probe.pid()), threads + 3) << "the hung path was read again";

    release();
    EXPECT_EQ(nextReadings(probe, 2s), (Readings{{hung_, 0}})) << "the return was not told";
}

// The beats heartbeats tell, in the order written, until `silence` passes without a write.
std::vector<std::uint32_t> beatsTold(ProbeOnWire &probe, std::chrono::milliseconds silence) {
    std::vector<std::uint32_t> beats;
    for (std::vector<probe::Reply> write; !(write = probe.nextWrite(silence)).empty();)
        for (const probe::Reply &r : write)
            if (r.kind == probe::Kind::Heartbeat)
                beats.push_back(r.beat);
    return beats;
}

// While a call hangs in it, a stop could not complete and would be told by nobody: the probe
// keeps the shorter beat then, and says so at once, as it says when the call has returned.
TEST_F(ProbeWireHang, CallThatHangsShortensTheBeatUntilItReturns) {
    release();
    ProbeOnWire probe;
    ASSERT_TRUE(probe.running());
    // A hang longer than the beat and its slack: the probe's timer must not end it meanwhile.
    probe.send({probe::watchRequest(probe::WatchList{50ms, 300ms, 1s, {hung_}, 400ms}),
                {1, probe::Kind::Heartbeat, {}}});
    const std::vector<probe::Reply> answer = probe.nextWrite(1s);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0].id, 1u);
    EXPECT_EQ(answer[0].beat, 0u) << "no call hangs: the probe's timer keeps the watch";
    EXPECT_TRUE(beatsTold(probe, 300ms).empty()) << "a beat before any call hung";

    test::writeFile(flag_, "");
    const auto hungAt = Clock::now();
    const std::vector<probe::Reply> shorter = probe.nextWrite(1s);
    ASSERT_FALSE(shorter.empty());
    EXPECT_EQ(shorter[0].kind, probe::Kind::Heartbeat);
    EXPECT_EQ(shorter[0].beat, 400u);
    EXPECT_LT(millisSince(hungAt), 200) << "the shorter beat was told late";
    // Shown alive within it while the call hangs (and the hang told at the deadline).
    int beats = 0;
    const auto start = Clock::now();
    while (millisSince(start) < 2000)
        for (const probe::Reply &r : probe.nextWrite(500ms))
            if (r.kind == probe::Kind::Heartbeat) {
                EXPECT_EQ(r.beat, 400u);
                ++beats;
            }
    EXPECT_GE(beats, 4);

    release();
    std::vector<std::uint32_t> after = beatsTold(probe, 600ms);
    ASSERT_FALSE(after.empty()) << "the return of the call was not told";
    EXPECT_EQ(after.back(), 0u) << "the timer did not take the watch back";
}

// A healthy watch writes nothing, not even a heartbeat, for beat after beat: the probe shows
// itself alive to a kernel timer of its own instead, which ends it once it stops doing so.
// At a short period its ticks put the timer off; at a long one, its beat.
struct TimerCase {
    const char *name;
    std::chrono::milliseconds period;
};

class ProbeTimer : public ::testing::TestWithParam<TimerCase> {};

TEST_P(ProbeTimer, AHealthyWatchWritesNothingAndAStoppedProbeIsEndedByItsTimer) {
    constexpr auto beat = 1s; // long enough that a busy machine does not starve it that long
    ProbeOnWire probe;
    ASSERT_TRUE(probe.running());
    probe.send(
        {watchOf({"/nonexistent"}, GetParam().period, beat), {1, probe::Kind::Heartbeat, {}}});
    std::vector<probe::Reply> first = probe.nextWrite(1s);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].kind, probe::Kind::Heartbeat);
    EXPECT_EQ(first[0].beat, 0u) << "the layer was not told that no heartbeat comes";
    if (readingsOf(first).empty())
        first = probe.nextWrite(1s);
    EXPECT_EQ(readingsOf(first), (Readings{{"/nonexistent", ENOENT}}));

    const std::vector<probe::Reply> wrote = probe.nextWrite(2 * beat);
    std::string what;
    for (const probe::Reply &r : wrote)
        what += " kind " + std::to_string(int(r.kind)) + " beat " + std::to_string(r.beat) +
                " path '" + r.path + "'";
    EXPECT_TRUE(wrote.empty()) << "a healthy watch wrote:" << what;
    ASSERT_FALSE(probe.endedWithin(0ms)) << "ended by its timer while it kept the watch";

    ASSERT_EQ(::kill(probe.pid(), SIGSTOP), 0);
    const auto stoppedAt = Clock::now();
    const std::optional<int> status = probe.endedWithin(3s);
    ASSERT_TRUE(status) << "a stopped probe was left running";
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
    EXPECT_LE(millisSince(stoppedAt), (beat + probe::kDeadMansSlack + 500ms).count());
}

INSTANTIATE_TEST_SUITE_P(Periods, ProbeTimer,
                         ::testing::Values(TimerCase{"TicksPutItOff", 50ms},
                                           TimerCase{"TheBeatPutsItOff", 1h}),
                         [](const ::testing::TestParamInfo<TimerCase> &c) {
                             return std::string(c.param.name);
                         });

TEST(ProbeWire, WithoutAWatchNothingIsWrittenAndNoTimerEndsTheProbe) {
    ProbeOnWire probe;
    ASSERT_TRUE(probe.running());
    probe.send({watchOf({"/nonexistent"}, 50ms, 300ms)});
    EXPECT_EQ(readingsOf(probe.nextWrite(1s)), (Readings{{"/nonexistent", ENOENT}}));
    probe.send({watchOf({"/nonexistent"}, 0ms, 300ms)});
    EXPECT_TRUE(probe.nextWrite(800ms).empty()) << "written with the period at zero";
    // The layer asks and sees who does not answer now: the timer is off.
    ASSERT_EQ(::kill(probe.pid(), SIGSTOP), 0);
    EXPECT_FALSE(probe.endedWithin(1s)) << "ended with no watch to keep";
    ::kill(probe.pid(), SIGCONT);
}

} // namespace
} // namespace dravik::volumes
