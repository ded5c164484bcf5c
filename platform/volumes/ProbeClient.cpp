#include "platform/volumes/ProbeClient.h"

#include "platform/process/HelperProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>
#include <utility>

namespace dravik::volumes {
namespace {

using namespace std::chrono_literals;

// No answer is longer than four strings of the longest path: more unread bytes than this are
// not an answer still coming in.
constexpr size_t kInboxLimit = 8 * probe::kMaxPath;
constexpr std::chrono::milliseconds kFirstReapCheck{20};
constexpr std::chrono::milliseconds kLongestReapCheck{10000};
// How much later than its beat a watching probe may be heard before it counts as gone.
constexpr std::chrono::milliseconds kBeatSlack{400};

// The first restart is at once (a probe killed by someone); after that they back off.
ProbeClient::Clock::duration restartDelay(int failures) {
    if (failures <= 1)
        return 0ms;
    const int doublings = std::min(failures - 2, 6);
    return std::min<ProbeClient::Clock::duration>(500ms * (1 << doublings), 30s);
}

// The watch as asked: every field of WatchList but the generation. Asked at every wake-up:
// compared in place, with no copy of the paths.
bool sameWatch(const probe::WatchList &a, const probe::WatchList &b) {
    return a.period == b.period && a.deadline == b.deadline && a.beat == b.beat &&
           a.stuckBeat == b.stuckBeat && a.paths == b.paths;
}

std::string howItEnded(int status) {
    return WIFSIGNALED(status) ? "was ended by signal " + std::to_string(WTERMSIG(status))
                               : "ended with exit code " + std::to_string(WEXITSTATUS(status));
}

} // namespace

std::string defaultProbePath() { return process::helperBeside("dravik-probe"); }

ProbeClient::ProbeClient(std::string probePath, Options options)
    : probePath_(std::move(probePath)), options_(options), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    // Without the shared block the probe tells every change: slower, never wrong.
    quietFd_ = ::memfd_create("dravik-quiet-bands", MFD_CLOEXEC);
    if (quietFd_ >= 0 && ::ftruncate(quietFd_, probe::kQuietBytes) == 0) {
        void *at =
            ::mmap(nullptr, probe::kQuietBytes, PROT_READ | PROT_WRITE, MAP_SHARED, quietFd_, 0);
        if (at != MAP_FAILED)
            quiet_ = static_cast<probe::QuietSlot *>(at); // zero: no band anywhere
    }
    if (stops_.descriptor() >= 0) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = stops_.descriptor();
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, stops_.descriptor(), &ev);
    }
}

ProbeClient::~ProbeClient() {
    if (quiet_)
        ::munmap(quiet_, probe::kQuietBytes);
    if (quietFd_ >= 0)
        ::close(quietFd_);
    if (live_.pid > 0) {
        ::close(live_.fd);
        ::kill(live_.pid, SIGKILL);
        abandoned_.push_back({live_.pid, {}, {}, {}, false});
    }
    for (const Abandoned &a : abandoned_)
        if (a.endingBy)
            ::kill(a.pid, SIGKILL);
    // Reap what ends at once; one stuck in the kernel is left to init.
    for (int i = 0; i < 20 && !abandoned_.empty(); ++i) {
        std::erase_if(abandoned_,
                      [](const Abandoned &a) { return ::waitpid(a.pid, nullptr, WNOHANG) != 0; });
        if (!abandoned_.empty())
            std::this_thread::sleep_for(1ms);
    }
    if (epoll_ >= 0)
        ::close(epoll_);
}

bool ProbeClient::start(Clock::time_point now) {
    process::Helper helper;
    if (const int rc =
            process::startHelper(probePath_, "dravik-probe", helper, quiet_ ? quietFd_ : -1);
        rc != 0) {
        ++failures_;
        nextStart_ = now + restartDelay(failures_);
        fail("could not be started (" + std::string(std::strerror(rc)) + ")");
        return false;
    }
    const int fd = helper.fd;
    const pid_t pid = helper.pid;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    live_ = Live{pid, fd, {}, false};
    sentWatch_.reset(); // the fresh probe is given the watch with its first write
    lastHeard_ = now;
    return true;
}

std::chrono::milliseconds ProbeClient::stuckBeatFor(std::chrono::milliseconds period) {
    // Found silent within the period and a half second (within 2 s at a 1 s period), and
    // heard from less often than the period, up to every 5 s.
    return std::clamp<std::chrono::milliseconds>(period + 500ms, 1500ms, kQuietBeat);
}

void ProbeClient::watch(std::vector<std::string> paths, std::chrono::milliseconds period) {
    if (period.count() > 0 || !paths.empty())
        wanted_ = true;
    // A drive mounted later at a path starts without the band of the one that was there.
    std::erase_if(bands_, [&](const auto &band) {
        return std::find(paths.begin(), paths.end(), band.first) == paths.end();
    });
    watch_ = probe::WatchList{period, options_.deadline, kQuietBeat, std::move(paths),
                              stuckBeatFor(period)};
}

void ProbeClient::setQuietBand(const std::string &path, std::optional<probe::QuietBand> band) {
    if (band)
        bands_[path] = *band;
    else if (!bands_.erase(path))
        return;
    if (!quiet_ || !sentWatch_)
        return;
    const auto &paths = sentWatch_->paths;
    for (size_t i = 0; i < paths.size() && i < probe::kQuietSlots; ++i)
        if (paths[i] == path)
            probe::writeBand(quiet_[i], sentWatch_->generation, band);
}

void ProbeClient::writeBands(const probe::WatchList &watch) {
    if (!quiet_)
        return;
    for (size_t i = 0; i < probe::kQuietSlots; ++i) {
        std::optional<probe::QuietBand> band;
        if (i < watch.paths.size())
            if (const auto it = bands_.find(watch.paths[i]); it != bands_.end())
                band = it->second;
        probe::writeBand(quiet_[i], watch.generation, band);
    }
}

void ProbeClient::forget(const std::string &path) {
    if (std::find(watch_.paths.begin(), watch_.paths.end(), path) != watch_.paths.end())
        forgets_.push_back(path);
}

probe::WatchList ProbeClient::watchToSend() const {
    probe::WatchList w = watch_;
    std::erase_if(w.paths, [this](const std::string &path) {
        if (blockedPaths_.count(path))
            return true;
        const auto it = calls_.find(Call{probe::Kind::StatVfs, path});
        return it != calls_.end() && it->second.state == State::Blocked;
    });
    return w;
}

bool ProbeClient::watchUnsent() const {
    const bool anyBlocked =
        !blockedPaths_.empty() || std::any_of(calls_.begin(), calls_.end(), [](const auto &c) {
            return c.second.state == State::Blocked;
        });
    // Asked at every wake-up: without a stuck path, the watch is compared as it stands.
    if (!anyBlocked)
        return sentWatch_ ? !sameWatch(*sentWatch_, watch_)
                          : !watch_.paths.empty() || watch_.period.count() > 0;
    const probe::WatchList w = watchToSend();
    return (!sentWatch_ || !sameWatch(*sentWatch_, w)) &&
           (sentWatch_ || !w.paths.empty() || w.period.count() > 0);
}

std::optional<ProbeClient::Clock::time_point> ProbeClient::silenceDeadline() const {
    // A beat of 0: the probe's own kernel timer ends it if it falls silent, and its socket
    // closes; nothing here needs to wake for it.
    if (live_.pid <= 0 || !watching() || liveBeat_.count() == 0)
        return std::nullopt;
    return lastHeard_ + liveBeat_ + kBeatSlack;
}

bool ProbeClient::canStart(Clock::time_point now) const {
    return now >= nextStart_ && abandoned_.size() < options_.maxAbandoned;
}

bool ProbeClient::sendBytes(const std::string &bytes, bool &any) {
    any = false;
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n =
            ::send(live_.fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A full socket means the probe has stopped reading; a half-sent batch cannot be
        // taken back, so the probe is done with either way.
        if (n <= 0)
            return false;
        any = true;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void ProbeClient::send() { sendHeld(Clock::now()); }

void ProbeClient::startEarly() {
    wanted_ = true;
    const auto now = Clock::now();
    if (live_.pid <= 0 && canStart(now))
        start(now);
}

// The held calls, behind one heartbeat, in one write. A probe found gone on the way is
// replaced once, and the calls go to the new one.
void ProbeClient::sendHeld(Clock::time_point now) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (live_.pid <= 0 && wanted_ && canStart(now))
            start(now);
        if (live_.pid <= 0)
            return;
        // Most wake-ups have nothing to send: seen before anything is built.
        const bool anyHeld = std::any_of(calls_.begin(), calls_.end(), [](const auto &c) {
            return c.second.state == State::Held;
        });
        if (!anyHeld && forgets_.empty() && (!live_.checkWanted || !live_.heartbeats.empty()) &&
            !watchUnsent())
            return;
        std::vector<std::pair<std::uint32_t, std::map<Call, Entry>::iterator>> batch;
        const std::uint32_t beat = nextId_++;
        std::string out;
        // The watch and the forgets go ahead of the heartbeat, so its answer tells the beat
        // of the new watch; the calls go behind it.
        const bool newWatch = watchUnsent();
        probe::WatchList watch = newWatch ? watchToSend() : probe::WatchList{};
        if (newWatch) {
            // Each list sent has bands of its own: a probe still on the last one never takes
            // a band meant for another path at the same place.
            watch.generation = ++generations_;
            writeBands(watch);
            probe::encode(out, probe::watchRequest(watch));
        }
        for (const std::string &path : forgets_)
            probe::encode(out, probe::Request{0, probe::Kind::Forget, path});
        probe::encode(out, probe::Request{beat, probe::Kind::Heartbeat, {}});
        const bool control = newWatch || !forgets_.empty();
        for (auto it = calls_.begin(); it != calls_.end(); ++it) {
            if (it->second.state != State::Held)
                continue;
            const std::uint32_t id = nextId_++;
            probe::encode(out, probe::Request{id, it->first.kind, it->first.path});
            batch.emplace_back(id, it);
        }
        // A lone heartbeat only to see whether a probe with a late call still reads.
        if (batch.empty() && !control && (!live_.checkWanted || !live_.heartbeats.empty()))
            return;
        bool any = false;
        const bool whole = sendBytes(out, any);
        if (whole || any) {
            for (auto &[id, it] : batch) {
                it->second.state = State::Sent;
                it->second.due = now + options_.deadline;
                // What went only in part may still have reached the probe's calls.
                it->second.behind = whole ? beat : 0;
                sentIds_.emplace(id, it->first);
            }
        }
        if (whole) {
            live_.heartbeats.push_back({beat, now + options_.deadline});
            live_.checkWanted = false;
            if (newWatch) {
                // Heard from within a beat of the watch starting, as after any write of its.
                if (!watching())
                    lastHeard_ = now;
                // The shorter beat until the probe's answer tells which is in force.
                liveBeat_ = watch.beatWhileStuck();
                beatToldBy_ = beat;
                sentWatch_ = std::move(watch);
            }
            forgets_.clear();
            return;
        }
        // One that has ended says how; one that is alive and takes nothing is done with.
        receive(now);
        if (live_.pid > 0)
            abandon(now, "stopped reading its requests");
    }
}

void ProbeClient::heartbeatAnswered(std::uint32_t id) {
    auto &beats = live_.heartbeats;
    if (std::none_of(beats.begin(), beats.end(), [id](const Heartbeat &h) { return h.id == id; }))
        return;
    // Answered in order: the ones before it were read too.
    std::erase_if(beats, [id](const Heartbeat &h) { return h.id <= id; });
    failures_ = 0;
    for (auto &[call, entry] : calls_)
        if (entry.behind != 0 && entry.behind <= id)
            entry.behind = 0;
}

void ProbeClient::settle(const Call &call, std::optional<probe::Reply> reply) {
    settled_.push_back({call, std::move(reply)});
}

void ProbeClient::fail(const std::string &problem) {
    if (problem_.empty())
        problem_ = "Drives cannot be read: the drive probe " + probePath_ + " " + problem +
                   ".\rDravik keeps trying it in the background.";
}

std::string ProbeClient::takeProblem() {
    if (told_ || problem_.empty())
        return {};
    told_ = true;
    return problem_;
}

void ProbeClient::abandon(Clock::time_point now, const std::string &why, Leave leave) {
    const pid_t pid = live_.pid;
    const bool reaped = leave == Leave::Reaped;
    ::close(live_.fd); // leaves the epoll set with it
    if (leave == Leave::Kill && pid > 0)
        ::kill(pid, SIGKILL);
    for (const auto &[id, call] : sentIds_) {
        auto it = calls_.find(call);
        if (it == calls_.end())
            continue;
        Entry &e = it->second;
        if (e.state == State::Sent && e.behind != 0) {
            // Behind a heartbeat it never answered: the probe never began on it.
            if (now < e.giveUp) {
                e = Entry{State::Held, e.giveUp, e.giveUp};
            } else {
                settle(call, std::nullopt);
                calls_.erase(it);
            }
            continue;
        }
        if (it->second.state == State::Sent)
            settle(call, std::nullopt);
        // Out in a process that may still be stuck in it: not asked again until that ends.
        if (reaped)
            calls_.erase(it);
        else
            it->second = Entry{State::Blocked, {}, {}, pid};
    }
    sentIds_.clear();
    inbox_.clear();
    live_ = Live{};
    sentWatch_.reset();
    beatToldBy_ = 0;
    forgets_.clear(); // the next probe starts with nothing told
    // Paths stuck in its readings are not read again until it has ended.
    for (const std::string &path : stuckPaths_)
        if (!reaped)
            blockedPaths_.emplace(path, pid);
    stuckPaths_.clear();
    ++failures_;
    nextStart_ = now + restartDelay(failures_);
    const bool told = failures_ >= 3;
    if (leave == Leave::Ending) {
        abandoned_.push_back(
            {pid, now + kFirstReapCheck, kFirstReapCheck, now + options_.deadline, told});
        return;
    }
    if (!reaped)
        abandoned_.push_back({pid, now + kFirstReapCheck, kFirstReapCheck, {}, false});
    if (told)
        fail("keeps failing (it " + why + ")");
}

void ProbeClient::reap(Clock::time_point now, bool childEnded) {
    std::erase_if(abandoned_, [&](Abandoned &a) {
        if (now < a.nextCheck && !childEnded)
            return false;
        int status = 0;
        const pid_t r = ::waitpid(a.pid, &status, WNOHANG);
        if (r == 0) {
            if (now < a.nextCheck)
                return false; // the child told of was another: its own check stands
            if (a.endingBy && now >= *a.endingBy) {
                // Closed its end but went on running.
                ::kill(a.pid, SIGKILL);
                a.endingBy.reset();
                if (std::exchange(a.tellsHowItEnded, false))
                    fail("keeps failing (it closed its connection)");
            }
            a.interval = std::min<Clock::duration>(a.interval * 2, kLongestReapCheck);
            a.nextCheck = now + a.interval;
            if (a.endingBy)
                a.nextCheck = std::min(a.nextCheck, *a.endingBy);
            return false;
        }
        if (a.tellsHowItEnded)
            fail("keeps failing (it " + (r == a.pid ? howItEnded(status) : "ended") + ")");
        // Ended: what was out in it can be asked again, through the live probe.
        std::erase_if(calls_, [&](const auto &c) {
            return c.second.state == State::Blocked && c.second.probe == a.pid;
        });
        std::erase_if(blockedPaths_, [&](const auto &b) { return b.second == a.pid; });
        return true;
    });
}

void ProbeClient::receive(Clock::time_point now) {
    bool closed = false;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(live_.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            lastHeard_ = now;
            inbox_.append(chunk, static_cast<size_t>(n));
            if (inbox_.size() > kInboxLimit)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }

    settled_.reserve(settled_.size() + calls_.size()); // a batch's answers without regrowing
    size_t pos = 0;
    for (;;) {
        probe::Reply reply;
        const probe::Decoded d = probe::decode(inbox_, pos, reply);
        if (d == probe::Decoded::Invalid) {
            abandon(now, "sent an answer that makes no sense");
            return;
        }
        if (d == probe::Decoded::Incomplete)
            break;
        if (reply.kind == probe::Kind::Heartbeat) {
            // Written before the probe read the last watch, a beat speaks of the one before.
            if (beatToldBy_ == 0 || reply.id == beatToldBy_) {
                beatToldBy_ = 0;
                liveBeat_ = std::chrono::milliseconds(reply.beat);
            }
            if (reply.id != 0) // else the probe's own, to show it is alive
                heartbeatAnswered(reply.id);
            continue;
        }
        if (reply.kind == probe::Kind::Reading) {
            if (reply.error == ETIMEDOUT)
                stuckPaths_.insert(reply.path);
            else
                stuckPaths_.erase(reply.path);
            readings_.push_back(std::move(reply));
            continue;
        }
        auto sent = sentIds_.find(reply.id);
        if (sent == sentIds_.end() || sent->second.kind != reply.kind)
            continue;
        const Call call = sent->second;
        sentIds_.erase(sent);
        auto it = calls_.find(call);
        if (it == calls_.end())
            continue;
        // A late answer only frees its call for the next scan.
        if (it->second.state == State::Sent)
            settle(call, std::move(reply));
        calls_.erase(it);
    }
    inbox_.erase(0, pos);
    if (inbox_.size() > kInboxLimit) {
        abandon(now, "sent more than any answer holds");
        return;
    }
    if (closed) {
        // A probe that closed its end is ending; the kernel lets it be waited for once all of
        // it has gone, which under load may take a while: it is told how it ended then.
        int status = 0;
        if (::waitpid(live_.pid, &status, WNOHANG) == live_.pid)
            abandon(now, howItEnded(status), Leave::Reaped);
        else
            abandon(now, "closed its connection", Leave::Ending);
    }
}

void ProbeClient::failHeld() {
    std::erase_if(calls_, [this](const auto &c) {
        if (c.second.state != State::Held)
            return false;
        settle(c.first, std::nullopt);
        return true;
    });
}

bool ProbeClient::ask(const Call &call) {
    if (auto it = calls_.find(call); it != calls_.end())
        return it->second.state == State::Held || it->second.state == State::Sent;
    wanted_ = true;
    const auto now = Clock::now();
    if (live_.pid <= 0 && canStart(now))
        start(now);
    if (live_.pid <= 0)
        return false;
    // Held until send(): the whole batch goes behind one heartbeat.
    const auto giveUp = now + 2 * options_.deadline;
    calls_[call] = Entry{State::Held, giveUp, giveUp};
    return true;
}

std::vector<ProbeClient::Settled> ProbeClient::poll() {
    const auto now = Clock::now();
    const bool childTold = stops_.take();
    reap(now, childTold);
    if (live_.pid > 0)
        receive(now);
    if (childTold && live_.pid > 0 && process::ChildStops::isStopped(live_.pid))
        abandon(now, "was stopped");
    if (live_.pid > 0 && !live_.heartbeats.empty() && now >= live_.heartbeats.front().due)
        abandon(now, "did not answer within " + std::to_string(options_.deadline.count()) + " ms");
    if (const auto silent = silenceDeadline(); silent && now >= *silent)
        abandon(now, "fell silent for " + std::to_string((sentWatch_->beat + kBeatSlack).count()) +
                         " ms");
    for (auto &[call, entry] : calls_) {
        if (entry.state == State::Sent && now >= entry.due) {
            entry.state = State::Late; // stuck: not asked again until it returns
            settle(call, std::nullopt);
            live_.checkWanted = live_.pid > 0;
            // Shown unreadable here whatever the probe makes of it: told afresh later.
            if (call.kind == probe::Kind::StatVfs)
                forget(call.path);
        }
    }
    std::erase_if(calls_, [&](const auto &c) {
        if (c.second.state != State::Held || now < c.second.due)
            return false;
        settle(c.first, std::nullopt);
        return true;
    });
    sendHeld(now); // calls held for a fresh probe, and a look at one with a late call
    if (live_.pid <= 0)
        failHeld();
    return std::exchange(settled_, {});
}

bool ProbeClient::awaitAnswers(Clock::time_point until) const {
    const bool anySent = std::any_of(calls_.begin(), calls_.end(),
                                     [](const auto &c) { return c.second.state == State::Sent; });
    if (live_.pid <= 0 || live_.fd < 0 || !anySent)
        return false;
    for (;;) {
        const auto left = until - Clock::now();
        if (left <= Clock::duration::zero())
            return false;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait{static_cast<time_t>(ns / 1000000000),
                            static_cast<long>(ns % 1000000000)};
        pollfd p{live_.fd, POLLIN, 0};
        const int r = ::ppoll(&p, 1, &wait, nullptr);
        if (r < 0 && errno == EINTR)
            continue;
        return r > 0;
    }
}

std::optional<ProbeClient::Clock::time_point> ProbeClient::nextWake() const {
    std::optional<Clock::time_point> next;
    auto consider = [&next](Clock::time_point t) {
        if (!next || t < *next)
            next = t;
    };
    if (!live_.heartbeats.empty())
        consider(live_.heartbeats.front().due);
    for (const auto &[call, entry] : calls_) {
        if (entry.state == State::Held && live_.pid > 0)
            consider(Clock::now()); // not sent yet
        if (entry.state == State::Held || entry.state == State::Sent)
            consider(entry.due);
    }
    if (live_.checkWanted && live_.pid > 0 && live_.heartbeats.empty())
        consider(Clock::now());
    if (const auto silent = silenceDeadline())
        consider(*silent);
    if (live_.pid > 0 && (!forgets_.empty() || watchUnsent()))
        consider(Clock::now()); // not sent yet
    for (const Abandoned &a : abandoned_)
        consider(a.nextCheck);
    if (live_.pid <= 0 && wanted_ && abandoned_.size() < options_.maxAbandoned)
        consider(nextStart_);
    if (!settled_.empty())
        consider(Clock::now());
    return next;
}

bool ProbeClient::isPending(probe::Kind kind, const std::string &path) const {
    return calls_.count(Call{kind, path}) != 0;
}

bool ProbeClient::hasOutstanding() const {
    return std::any_of(calls_.begin(), calls_.end(), [](const auto &c) {
        return c.second.state == State::Held || c.second.state == State::Sent;
    });
}

} // namespace dravik::volumes
