#pragma once
// The layer's end of dravik-probe. Calls go out at once, answers are taken in by poll()
// whenever wakeDescriptor() turns readable or nextWake() comes; nothing waits for them but
// awaitAnswers(), and that only as long as its caller allows.
//
// Supervision: every batch goes out in one write behind a heartbeat, which the probe answers
// before it starts any call of the batch. A probe that has died, stopped or gone deaf misses
// it; one that misses its heartbeat, ends, or sends what does not decode is given up on
// (killed, and reaped once the kernel lets it go) and a fresh one started. The calls behind a
// heartbeat that was never answered cannot have started, so they go to the fresh probe, in
// the same scan; calls that were out in a probe given up on stay out until that probe has
// ended. A call past its deadline sends a heartbeat of its own, so a probe that stops later
// is found out too. Restarts back off, and only a few given-up probes are kept at a time.
//
// The watch: the probe reads the watched paths at each period on its own and writes only what
// changed (takeReadings), so an unchanged tick costs this side nothing. A probe that ends is
// seen by its socket closing, one that stops by the kernel's word (ChildStops), and one that
// stops working by neither: while a watch runs, the probe puts off a kernel timer of its own
// that kills it if it ever fails to, so it is then seen ending too, and this side never wakes
// to check on a healthy probe. A stop cannot complete while a call hangs in the probe, so
// the kernel tells nothing then: the probe writes something at least every stuck beat
// meanwhile, and one silent longer than that is given up on like one that misses a
// heartbeat. The probe says which beat is in force (0 for none). A fresh probe is given the
// watch at once and reads at once.
#include "platform/process/ChildStops.h"
#include "platform/volumes/ProbeProtocol.h"
#include "platform/volumes/QuietBands.h"

#include <sys/types.h>

#include <chrono>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dravik::volumes {

class ProbeClient {
public:
    using Clock = std::chrono::steady_clock;
    struct Call {
        probe::Kind kind;
        std::string path;
        auto operator<=>(const Call &) const = default;
    };
    // A call that is done with: its reply, or nullopt when it missed the deadline or there
    // was no probe to ask.
    struct Settled {
        Call call;
        std::optional<probe::Reply> reply;
    };
    struct Options {
        std::chrono::milliseconds deadline{1000}; // for a call once sent, and for a heartbeat
        size_t maxAbandoned = 3;                  // probes given up on but not yet ended
    };

    ProbeClient(std::string probePath, Options options);
    explicit ProbeClient(std::string probePath) : ProbeClient(std::move(probePath), Options{}) {}
    ~ProbeClient(); // never waits for a probe that is stuck
    ProbeClient(const ProbeClient &) = delete;
    ProbeClient &operator=(const ProbeClient &) = delete;

    // Asks for a call; it goes out with send() (or the next poll()), and its answer comes from
    // poll(). False when it cannot be answered this time: the same call is still out from
    // before and past its deadline (or out in a probe given up on), or no probe can run now.
    // Asking for a call that is out and still within its deadline joins it.
    bool ask(const Call &call);
    // Lets out every call asked since, in one write behind one heartbeat.
    void send();
    // Starts the probe ahead of the first call, so that it is ready when the first scan asks.
    void startEarly();
    // Takes in what has arrived and works the clocks (deadlines, heartbeat, restarts, reaping).
    std::vector<Settled> poll();
    // The one wait there is: until an answer arrives for a call sent to the live probe, or
    // `until` comes. True when something arrived: poll() then takes it in. A healthy probe
    // answers within a fraction of a millisecond, so a short wait here spares the program a
    // second wake-up per scan.
    bool awaitAnswers(Clock::time_point until) const;
    // Reads `paths` every `period` in the probe (zero: no readings); goes out with the next
    // send(). A path stuck in a probe given up on is left out until that probe has ended.
    void watch(std::vector<std::string> paths, std::chrono::milliseconds period);
    // Readings of the watched path whose free bytes stay within the band (with its total as
    // last told) are not told; none: every change is. Takes effect at the probe's next
    // reading, with no message: the probe finds it in the memory the two share.
    void setQuietBand(const std::string &path, std::optional<probe::QuietBand> band);
    // The watched path is told at its next reading whatever it reads; goes out with send().
    void forget(const std::string &path);
    // The readings that came with the last poll(): path, and its error or block counts.
    std::vector<probe::Reply> takeReadings() { return std::exchange(readings_, {}); }
    // The longest the probe goes without putting off its timer while a watch runs and no
    // call hangs in it (a probe without that timer writes a heartbeat as often).
    static constexpr std::chrono::milliseconds kQuietBeat{5000};
    // ... and while a call hangs in it, at this period.
    static std::chrono::milliseconds stuckBeatFor(std::chrono::milliseconds period);

    // When poll() must run at the latest; nullopt: only when the descriptor turns readable.
    std::optional<Clock::time_point> nextWake() const;
    // Readable while something waits for poll(); the same descriptor for the client's life.
    int wakeDescriptor() const { return epoll_; }

    bool isPending(probe::Kind kind, const std::string &path) const;
    bool hasOutstanding() const; // any call not yet settled
    pid_t probePid() const { return live_.pid; }
    size_t abandonedProbes() const { return abandoned_.size(); }
    // What keeps the drives from being read, the first time it is known; "" otherwise.
    std::string takeProblem();
    const std::string &probePath() const { return probePath_; }

private:
    enum class State {
        Held,    // waiting for the probe's heartbeat to go out
        Sent,    // out, within its deadline
        Late,    // out, past its deadline: its answer only frees it
        Blocked, // out in a probe given up on: free once that probe has ended
    };
    struct Entry {
        State state = State::Held;
        Clock::time_point due;    // Held: when to give up; Sent: the deadline
        Clock::time_point giveUp; // when a call never answered is given up on
        pid_t probe = -1;         // Blocked: the probe it is out in
        std::uint32_t behind = 0; // Sent: the heartbeat before it, until that is answered
    };
    struct Heartbeat {
        std::uint32_t id;
        Clock::time_point due;
    };
    struct Live {
        pid_t pid = -1;
        int fd = -1;
        std::vector<Heartbeat> heartbeats; // sent and not yet answered, oldest first
        bool checkWanted = false;          // a call went late: see whether the probe still reads
    };
    struct Abandoned {
        pid_t pid;
        Clock::time_point nextCheck;
        Clock::duration interval;
        // A probe that closed its end is ending on its own: how it ended is told once it has,
        // and it is killed only if it has not by then.
        std::optional<Clock::time_point> endingBy;
        bool tellsHowItEnded = false;
    };
    // How a probe given up on is left: killed, already reaped, or ending by itself.
    enum class Leave { Kill, Reaped, Ending };

    bool start(Clock::time_point now);
    bool canStart(Clock::time_point now) const;
    void sendHeld(Clock::time_point now);
    // False when not all went; `any`: some bytes did.
    bool sendBytes(const std::string &bytes, bool &any);
    void heartbeatAnswered(std::uint32_t id);
    void receive(Clock::time_point now);
    // Gives up on the live probe.
    void abandon(Clock::time_point now, const std::string &why, Leave leave = Leave::Kill);
    // Waits for the probes given up on: each at its own check, or all at once when the kernel
    // has just told that a child ended.
    void reap(Clock::time_point now, bool childEnded);
    void failHeld();
    void settle(const Call &call, std::optional<probe::Reply> reply);
    void fail(const std::string &problem);
    // The watch as the live probe is to have it: without paths stuck in probes given up on.
    probe::WatchList watchToSend() const;
    bool watching() const { return sentWatch_ && sentWatch_->period.count() > 0; }
    bool watchUnsent() const;
    std::optional<Clock::time_point> silenceDeadline() const;
    void writeBands(const probe::WatchList &watch);

    std::string probePath_;
    Options options_;
    int epoll_ = -1;
    Live live_;
    std::string inbox_;
    std::uint32_t nextId_ = 1;
    std::map<Call, Entry> calls_;                     // every call not yet returned
    std::unordered_map<std::uint32_t, Call> sentIds_; // of the live probe
    std::vector<Abandoned> abandoned_;
    std::vector<Settled> settled_;
    bool wanted_ = false; // asked once: keep a probe running from now on
    int failures_ = 0;    // in a row, since a probe last answered its heartbeat
    Clock::time_point nextStart_{};
    std::string problem_;
    bool told_ = false;
    probe::WatchList watch_;                    // as asked for
    std::optional<probe::WatchList> sentWatch_; // as the live probe has it
    std::vector<std::string> forgets_;          // not yet sent
    std::vector<probe::Reply> readings_;
    Clock::time_point lastHeard_{};         // from the live probe
    std::chrono::milliseconds liveBeat_{0}; // the live probe's beat in force
    std::uint32_t beatToldBy_ = 0;          // the heartbeat whose answer tells the new watch's beat
    process::ChildStops stops_;
    std::set<std::string> stuckPaths_;          // told ETIMEDOUT by the live probe
    std::map<std::string, pid_t> blockedPaths_; // stuck in a probe given up on, until it ends
    int quietFd_ = -1;                          // the block shared with every probe
    probe::QuietSlot *quiet_ = nullptr;
    std::map<std::string, probe::QuietBand> bands_; // as asked, by path
    std::uint32_t generations_ = 0;                 // of the watches sent
};

// Where dravik-probe is looked for by default: next to the running executable.
std::string defaultProbePath();

} // namespace dravik::volumes
