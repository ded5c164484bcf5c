// dravik-probe: makes the calls that can hang (statvfs on a dead server, probing a medium)
// on behalf of the volume layer, so that a call stuck in the kernel holds this small process
// and never the program with its window, tray icon and lock.
//
// Talks over the stream socket on descriptor 0 (see ProbeProtocol.h); one stuck call never
// delays another (see Pool). It keeps the refresh period itself: the program says which paths
// to read and how often, and hears only of what changed, so a tick where nothing did wakes
// this process and nobody else. A heartbeat's answer is made as soon as it is read, before any
// call after it starts, and goes out with their answers or within the watchdog's moment, so
// an answer to it means this process still reads and writes, and no answer means none of
// those calls has started. Ends when the socket closes (a thread still stuck keeps the
// process until its call returns; it holds nothing anyone else waits for).
#include "platform/volumes/BlockCounts.h"
#include "platform/volumes/ProbeProtocol.h"
#include "platform/volumes/QuietBands.h"

#include <blkid/blkid.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace volumes = dravik::volumes;
namespace probe = dravik::volumes::probe;

namespace {

constexpr int kSocket = 0;

std::mutex writeMutex; // held for a whole write: answers never interleave on the socket

void sendAll(const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(kSocket, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(0); // the layer is gone
        done += static_cast<size_t>(n);
    }
}

std::string lookup(blkid_probe pr, const char *name) {
    const char *value = nullptr;
    size_t len = 0;
    if (blkid_probe_lookup_value(pr, name, &value, &len) != 0 || !value)
        return {};
    std::string s(value, len);
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

probe::Reply run(const probe::Request &req) {
    probe::Reply reply;
    reply.id = req.id;
    reply.kind = req.kind;
    if (req.kind == probe::Kind::StatVfs) {
        struct statvfs st {};
        if (::statvfs(req.path.c_str(), &st) != 0) {
            reply.error = errno;
        } else {
            reply.availableBlocks = st.f_bavail;
            reply.freeBlocks = st.f_bfree;
            reply.fragmentSize = st.f_frsize;
            reply.totalBlocks = st.f_blocks;
        }
        return reply;
    }
    blkid_probe pr = blkid_new_probe_from_filename(req.path.c_str());
    if (!pr) {
        reply.error = errno ? errno : EIO;
        return reply;
    }
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_set_superblocks_flags(pr,
                                      BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_UUID);
    blkid_probe_enable_partitions(pr, 1);
    blkid_probe_set_partitions_flags(pr, BLKID_PARTS_ENTRY_DETAILS);
    const int rc = blkid_do_safeprobe(pr);
    if (rc == 0) {
        reply.label = lookup(pr, "LABEL");
        reply.type = lookup(pr, "TYPE");
        reply.uuid = lookup(pr, "UUID");
        reply.partUuid = lookup(pr, "PART_ENTRY_UUID");
    } else {
        reply.error = rc == 1 ? EMEDIUMTYPE : EIO; // nothing recognised / ambiguous or unreadable
    }
    blkid_free_probe(pr);
    return reply;
}

// What the probe last told of a watched path.
struct Told {
    std::int32_t error = 0;
    std::uint64_t available = 0, free = 0, fragment = 0, total = 0;
    bool operator==(const Told &) const = default;
};

Told toldOf(const probe::Reply &r) {
    return {r.error, r.availableBlocks, r.freeBlocks, r.fragmentSize, r.totalBlocks};
}

// The quiet bands the layer shares, read only; none when it shares none (then descriptor 3
// may be one of our own timers, which is no file of that size).
const probe::QuietSlot *mapQuietBands() {
    struct stat st {};
    if (::fstat(probe::kQuietDescriptor, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size < static_cast<off_t>(probe::kQuietBytes))
        return nullptr;
    void *at =
        ::mmap(nullptr, probe::kQuietBytes, PROT_READ, MAP_SHARED, probe::kQuietDescriptor, 0);
    ::close(probe::kQuietDescriptor);
    return at == MAP_FAILED ? nullptr : static_cast<const probe::QuietSlot *>(at);
}

// A kernel timer that ends this process unless it is put off in time: while a watch runs with
// no call hanging, it is the proof of life, and the layer needs no heartbeat to wake for. A
// process that stops putting it off (stopped, or wedged) is killed, and the layer sees its
// socket close. Without one (timer_create failed) the probe writes heartbeats instead.
class DeadMansSwitch {
public:
    DeadMansSwitch() {
        sigevent ev{};
        ev.sigev_notify = SIGEV_SIGNAL;
        ev.sigev_signo = SIGKILL;
        works_ = ::timer_create(CLOCK_MONOTONIC, &ev, &timer_) == 0;
    }
    bool works() const { return works_; }
    void putOff(std::chrono::milliseconds by) { set(by); }
    void disarm() { set(std::chrono::milliseconds(0)); }

private:
    void set(std::chrono::milliseconds in) {
        if (!works_)
            return;
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(in.count() / 1000);
        spec.it_value.tv_nsec = static_cast<long>(in.count() % 1000) * 1000000;
        ::timer_settime(timer_, 0, &spec, nullptr);
    }

    timer_t timer_{};
    bool works_ = false;
};

// One thread at a time, the leader, reads the socket and the watch's clock and makes the calls
// and readings itself, in order, and their answers go out in one write when it has no call
// left, with the heartbeat's answer in front: a healthy batch wakes this process once, and a
// reading that finds every path as last told writes nothing at all. A watchdog sees a call
// that takes long: it sends the answers held so far and hands the lead (the socket, the clock
// and the rest of the calls) to a spare thread, or a new one, so a stuck call holds up nothing
// but itself; a watched path stuck past the deadline is told ETIMEDOUT, and not read again
// until its call returns. The thread that was stuck sends its answer when its call returns and
// waits as a spare. The watchdog sleeps on a kernel timer that runs only while a call does and
// is not yet known slow, or a stuck path's deadline is to come, so neither a healthy batch nor
// a call stuck for hours wakes it again and again.
class Pool {
public:
    Pool()
        : alarm_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)),
          clock_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)),
          beat_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)), bands_(mapQuietBands()) {
        if (alarm_ < 0 || clock_ < 0 || beat_ < 0)
            _exit(3); // no way to see a stuck call, or to keep the period
        std::thread([this] { serve(); }).detach();
    }

    // Run by the main thread: a signal to the process goes to it first, and a stop that went
    // to a thread stuck in a call would stop no other thread.
    [[noreturn]] void watch() {
        for (;;) {
            std::uint64_t expirations = 0;
            if (::read(alarm_, &expirations, sizeof expirations) < 0 && errno != EINTR)
                _exit(3);
            std::unique_lock<std::mutex> lock(mutex_);
            armed_ = false;
            const auto now = Clock::now();
            if (calling_ && now - callSince_ >= kSlowCall) {
                // The leader is stuck in its call: it is known slow and needs no more watching.
                stuck_.push_back(
                    {callSerial_, callPath_ ? *callPath_ : std::string(), callSince_, false});
                tellBeatIfChanged();
                ++turn_;
                calling_ = false;
                if (spares_ > 0) {
                    summoned_ = true;
                    called_.notify_one();
                } else {
                    std::thread([this] { serve(); }).detach();
                }
            }
            for (Stuck &s : stuck_) {
                const int i = indexOf(s.path);
                if (!s.told && i >= 0 && now >= s.since + watch_.deadline) {
                    s.told = true;
                    tell(static_cast<size_t>(i), Told{ETIMEDOUT});
                }
            }
            setAlarm(alarmWanted());
            flushLocked(lock); // answers held behind the slow call go out now
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kSlowCall = std::chrono::milliseconds(2);

    struct Job {
        probe::Request request;
        std::uint64_t serial = 0;
    };
    // A watched path: what it was last told as, and whether its statvfs runs.
    struct Watched {
        Told told;
        bool known = false; // told since the watch came, or since it was forgotten
        bool out = false;
    };
    struct Stuck {
        std::uint64_t serial;
        std::string path; // of a statvfs; "" for other calls
        Clock::time_point since;
        bool told; // ETIMEDOUT was told for its path
    };

    // One of the pool's threads: leads when called on, else waits as a spare.
    [[noreturn]] void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            lead(lock);
            // Out of the lead: its late answer goes out, and it waits to be called on again.
            flushLocked(lock);
            ++spares_;
            called_.wait(lock, [this] { return summoned_; });
            summoned_ = false;
            --spares_;
        }
    }

    // Returns once this thread has lost the lead to a call that turned slow, and that call has
    // returned; only the leader reads the socket or starts a call. The calls asked go first,
    // then the round of readings, if one is due.
    void lead(std::unique_lock<std::mutex> &lock) {
        const std::uint64_t turn = turn_;
        for (;;) {
            if (queue_.empty() && !roundPending()) {
                flushLocked(lock);
                beatIfDue(lock);
                awaitWork(lock);
                continue;
            }
            if (queue_.empty()) {
                if (!readNext(lock, turn))
                    return;
                continue;
            }
            Job job = std::move(queue_.front());
            queue_.pop_front();
            const bool stat = job.request.kind == probe::Kind::StatVfs;
            if (stat && busy(job.request.path)) {
                // Still out in a stuck thread: not issued again until it returns.
                probe::Reply slow;
                slow.id = job.request.id;
                slow.kind = probe::Kind::StatVfs;
                slow.error = ETIMEDOUT;
                probe::encode(outbox_, slow);
                continue;
            }
            if (stat)
                inFlight_.insert(job.request.path);
            beginCall(job.serial, stat ? &job.request.path : nullptr);
            lock.unlock();
            const probe::Reply reply = run(job.request);
            lock.lock();
            if (stat)
                inFlight_.erase(job.request.path);
            probe::encode(outbox_, reply);
            if (const int i = stat ? indexOf(job.request.path) : -1; i >= 0)
                tell(static_cast<size_t>(i), toldOf(reply));
            if (!endCall(turn, job.serial))
                return;
        }
    }

    // The next path of the round: read, compared with what it was last told as, and told only
    // if it reads otherwise. Nothing here allocates or looks a path up. False once this thread
    // has lost the lead.
    bool readNext(std::unique_lock<std::mutex> &lock, std::uint64_t turn) {
        const size_t i = roundNext_++;
        // A path still out in a stuck thread is not read again until that returns.
        if (watched_[i].out || (!inFlight_.empty() && inFlight_.count((*paths_)[i])))
            return true;
        watched_[i].out = true;
        const std::shared_ptr<const std::vector<std::string>> paths = paths_; // kept while out
        const std::uint64_t generation = watchGeneration_;
        const std::string &path = (*paths)[i];
        const std::uint64_t serial = ++serials_;
        beginCall(serial, &path);
        lock.unlock();
        Told read;
        struct statvfs st {};
        if (::statvfs(path.c_str(), &st) != 0)
            read.error = errno;
        else
            read = {0, st.f_bavail, st.f_bfree, st.f_frsize, st.f_blocks};
        lock.lock();
        // A new watch came while the call was stuck: the path has another place there, if any.
        const int at = generation == watchGeneration_ ? static_cast<int>(i) : indexOf(path);
        if (at >= 0) {
            watched_[static_cast<size_t>(at)].out = false;
            tell(static_cast<size_t>(at), read);
        }
        return endCall(turn, serial);
    }

    void beginCall(std::uint64_t serial, const std::string *statPath) {
        calling_ = true;
        callSince_ = Clock::now();
        callSerial_ = serial;
        callPath_ = statPath;
        if (!armed_ || armedFor_ > callSince_ + kSlowCall)
            setAlarm(callSince_ + kSlowCall);
    }

    // False when someone else leads now (and watches its own calls).
    bool endCall(std::uint64_t turn, std::uint64_t serial) {
        if (std::erase_if(stuck_, [&](const Stuck &s) { return s.serial == serial; }))
            tellBeatIfChanged();
        if (turn != turn_)
            return false;
        calling_ = false;
        callPath_ = nullptr;
        if (queue_.empty() && !roundPending() && armed_)
            setAlarm(alarmWanted());
        return true;
    }

    // Blocks until requests come in, the period comes round or the beat is due. The
    // heartbeats among the requests are answered into the outbox before any call after them
    // starts.
    void awaitWork(std::unique_lock<std::mutex> &lock) {
        lock.unlock();
        // Waits in poll, not in read: a waiting read is also woken each time the layer takes in
        // the answers (there is room to write again), one wake-up more per batch for nothing.
        pollfd fds[3] = {{kSocket, POLLIN, 0}, {clock_, POLLIN, 0}, {beat_, POLLIN, 0}};
        while (::poll(fds, 3, -1) < 0 && errno == EINTR) {
        }
        takeStop();
        char chunk[8192];
        ssize_t n = 0;
        if (fds[0].revents != 0) {
            do {
                n = ::read(kSocket, chunk, sizeof chunk);
            } while (n < 0 && errno == EINTR);
            if (n <= 0)
                _exit(0); // without waiting for threads that are stuck in the kernel
        }
        std::uint64_t expirations = 0;
        const bool period = fds[1].revents != 0 && ::read(clock_, &expirations, 8) > 0;
        const bool beat = fds[2].revents != 0 && ::read(beat_, &expirations, 8) > 0;
        lock.lock();
        if (n > 0)
            takeRequests(lock, chunk, static_cast<size_t>(n));
        if (period && watch_.period.count() > 0) {
            startReadings();
            // The next tick would come after the beat is due: this one is the last in time.
            if (beatByTicks() && Clock::now() + watch_.period > *nextBeat_)
                beatDue_ = true;
        }
        if (beat && nextBeat_)
            beatDue_ = true;
    }

    void takeRequests(std::unique_lock<std::mutex> &lock, const char *chunk, size_t n) {
        buf_.append(chunk, n);
        size_t pos = 0;
        bool loneBeat = false; // a heartbeat with no call after it
        for (;;) {
            probe::Request req;
            const probe::Decoded d = probe::decode(buf_, pos, req);
            if (d == probe::Decoded::Invalid)
                _exit(2);
            if (d == probe::Decoded::Incomplete)
                break;
            switch (req.kind) {
            case probe::Kind::Heartbeat:
                encodeAlive(req.id);
                loneBeat = true;
                break;
            case probe::Kind::Watch: {
                const std::optional<probe::WatchList> list = probe::watchListOf(req);
                if (!list)
                    _exit(2);
                takeWatch(*list);
                break;
            }
            case probe::Kind::Forget:
                if (const int i = indexOf(req.path); i >= 0)
                    watched_[static_cast<size_t>(i)].known = false;
                break;
            default:
                queue_.push_back({std::move(req), ++serials_});
                loneBeat = false;
                break;
            }
        }
        buf_.erase(0, pos);
        if (loneBeat)
            flushLocked(lock); // answered at once
    }

    // A new watch is read at once, then at each period.
    void takeWatch(const probe::WatchList &list) {
        watch_ = list;
        // What stays watched keeps what it was told as, and whether its call is out.
        auto paths = std::make_shared<const std::vector<std::string>>(list.paths);
        std::vector<Watched> watched(paths->size());
        std::unordered_map<std::string, size_t> index;
        for (size_t j = 0; j < paths->size(); ++j) {
            index.emplace((*paths)[j], j);
            if (const int i = indexOf((*paths)[j]); i >= 0)
                watched[j] = watched_[static_cast<size_t>(i)];
        }
        paths_ = std::move(paths);
        watched_ = std::move(watched);
        index_ = std::move(index);
        ++watchGeneration_;
        roundNext_ = paths_->size(); // a round of the old list is not finished
        // The kernel keeps the period from now on: no timer is set again for a reading.
        const bool on = list.period.count() > 0;
        setTimer(clock_, on ? std::optional(Clock::now() + list.period) : std::nullopt,
                 list.period);
        lastWrite_ = Clock::now();
        nextBeat_ = on ? std::optional(lastWrite_ + beatInForce()) : std::nullopt;
        armBeat();
        beatDue_ = false;
        toldBeat_ = beatTold(); // told by the answer to the heartbeat that follows it
        keepSwitch();
        if (on)
            startReadings();
    }

    void startReadings() {
        // One round at a time: a round still going (a slow call in it) is not doubled.
        if (!roundPending())
            roundNext_ = 0;
    }

    bool roundPending() const { return roundNext_ < paths_->size(); }

    // The place of a watched path; -1 for none. Only for what is rare: a stuck call, a scan's
    // call, a forget, a new watch.
    int indexOf(const std::string &path) const {
        const auto it = index_.find(path);
        return it == index_.end() ? -1 : static_cast<int>(it->second);
    }

    // Whether a statvfs of the path runs (in a stuck thread, as only the leader starts one).
    bool busy(const std::string &path) const {
        const int i = indexOf(path);
        return inFlight_.count(path) != 0 || (i >= 0 && watched_[static_cast<size_t>(i)].out);
    }

    // A Reading for a watched path that reads otherwise than it was last told, unless only
    // its free bytes moved, within its quiet band.
    void tell(size_t i, const Told &t) {
        Watched &w = watched_[i];
        if (w.known && (w.told == t || quiet(i, w.told, t)))
            return;
        w.known = true;
        w.told = t;
        probe::Reply r;
        r.kind = probe::Kind::Reading;
        r.error = t.error;
        r.availableBlocks = t.available;
        r.freeBlocks = t.free;
        r.fragmentSize = t.fragment;
        r.totalBlocks = t.total;
        r.path = (*paths_)[i];
        probe::encode(outbox_, r);
    }

    bool quiet(size_t i, const Told &told, const Told &t) const {
        if (!bands_ || i >= probe::kQuietSlots || t.error != 0 || told.error != 0 ||
            t.fragment != told.fragment || t.total != told.total)
            return false;
        const std::optional<probe::QuietBand> band = probe::readBand(bands_[i], watch_.generation);
        return band &&
               band->holds(
                   volumes::spaceOfBlocks(t.available, t.free, t.fragment, t.total).freeBytes);
    }

    // While a watch runs, a silence as long as its beat is broken by a heartbeat of our own.
    void beatIfDue(std::unique_lock<std::mutex> &lock) {
        if (!beatDue_ || !nextBeat_)
            return;
        beatDue_ = false;
        // Written meanwhile: the beat moved on with it.
        const auto now = Clock::now();
        if (beatByTicks() ? now + watch_.period <= *nextBeat_ : now < *nextBeat_) {
            armBeat();
            return;
        }
        if (switchKeepsWatch()) {
            // Shown alive to the kernel, not to the layer: nobody else wakes.
            keepSwitch();
            nextBeat_ = now + beatInForce();
            armBeat();
            return;
        }
        encodeAlive(0);
        flushLocked(lock);
    }

    // While a watch runs with no call hanging, the kernel's timer keeps it, not heartbeats. A
    // hanging call keeps a stop from completing, so its timer could not end the process then
    // either: the layer hears heartbeats meanwhile.
    bool switchKeepsWatch() const {
        return deadMan_.works() && watch_.period.count() > 0 && stuck_.empty();
    }

    // Put off while it keeps the watch, else disarmed: with no watch the layer asks and sees
    // who does not answer, and a hanging call could be ended by it.
    void keepSwitch() {
        if (switchKeepsWatch())
            deadMan_.putOff(watch_.beat + probe::kDeadMansSlack);
        else
            deadMan_.disarm();
    }

    // The beat the layer is told: 0 while the timer keeps the watch.
    std::chrono::milliseconds beatTold() const {
        return switchKeepsWatch() ? std::chrono::milliseconds(0) : beatInForce();
    }

    // How often this process shows itself alive while a watch runs: within the stuck beat
    // while a call hangs here, since a stop cannot complete then and so nobody but this
    // process's silence tells of it; else twice a beat to its timer, so that a tick made late
    // by a busy machine does not end a live process (or, with no timer, every beat).
    std::chrono::milliseconds beatInForce() const {
        if (watch_.period.count() <= 0)
            return std::chrono::milliseconds(0);
        if (!stuck_.empty())
            return watch_.beatWhileStuck();
        return deadMan_.works() ? watch_.beat / 2 : watch_.beat;
    }

    // Where the period's ticks come more often than the beat, they keep it: no timer of its own.
    bool beatByTicks() const { return watch_.period.count() > 0 && watch_.period < beatInForce(); }

    void armBeat() { setTimer(beat_, beatByTicks() ? std::nullopt : nextBeat_, {}); }

    void encodeAlive(std::uint32_t id) {
        probe::Reply alive;
        alive.id = id;
        alive.kind = probe::Kind::Heartbeat;
        toldBeat_ = beatTold();
        alive.beat = static_cast<std::uint32_t>(toldBeat_.count());
        probe::encode(outbox_, alive);
    }

    // A call that hangs here, or the last such returning, changes the beat: the layer hears
    // of it at once, or it would wait too long for a stopped process, or not long enough.
    void tellBeatIfChanged() {
        keepSwitch();
        if (!nextBeat_ || beatTold() == toldBeat_)
            return;
        nextBeat_ = lastWrite_ + beatInForce();
        encodeAlive(0);
        armBeat();
    }

    // A stop sent to the process waits for the main thread to take it, and the reader may get
    // to a batch first. A look at the pending signals makes this thread take the stop now, so a
    // probe that is stopped answers nothing it read after the stop.
    static void takeStop() {
        sigset_t none;
        sigemptyset(&none);
        const timespec now{};
        ::sigtimedwait(&none, nullptr, &now);
    }

    // Answers leave in the order they were made: the write lock is taken before the pool's is
    // let go. Whatever is written shows this process alive, so the heartbeat waits (its timer
    // finds that out when it runs out).
    void flushLocked(std::unique_lock<std::mutex> &lock) {
        if (outbox_.empty())
            return;
        lastWrite_ = Clock::now();
        if (nextBeat_) {
            if (switchKeepsWatch()) // a write shows this process alive to its timer too
                keepSwitch();
            nextBeat_ = lastWrite_ + beatInForce();
            if (!beatByTicks())
                setTimer(beat_, nextBeat_, {}); // it would only wake to find it moved on
        }
        std::string out;
        out.swap(outbox_);
        {
            std::lock_guard<std::mutex> writing(writeMutex);
            lock.unlock();
            sendAll(out);
        }
        lock.lock();
    }

    // When the watchdog must look next: the leader's call turning slow, or a stuck path's
    // deadline.
    std::optional<Clock::time_point> alarmWanted() const {
        std::optional<Clock::time_point> next;
        if (calling_)
            next = callSince_ + kSlowCall;
        for (const Stuck &s : stuck_)
            if (!s.told && indexOf(s.path) >= 0 && (!next || s.since + watch_.deadline < *next))
                next = s.since + watch_.deadline;
        return next;
    }

    static itimerspec at(std::optional<Clock::time_point> when) {
        itimerspec timer{};
        if (when) {
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(when->time_since_epoch())
                    .count();
            // steady_clock is CLOCK_MONOTONIC here; never zero, which would disarm.
            timer.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
            timer.it_value.tv_nsec = std::max<long>(static_cast<long>(ns % 1000000000), 1);
        }
        return timer;
    }

    // The watchdog's next look; none disarms it.
    void setAlarm(std::optional<Clock::time_point> when) {
        setTimer(alarm_, when, {});
        armed_ = when.has_value();
        armedFor_ = when;
    }

    // A timer runs out at `when` (none disarms it), then every `every` if that is not zero.
    static void setTimer(int timer, std::optional<Clock::time_point> when,
                         std::chrono::milliseconds every) {
        itimerspec spec = at(when);
        spec.it_interval.tv_sec = static_cast<time_t>(every.count() / 1000);
        spec.it_interval.tv_nsec = static_cast<long>(every.count() % 1000) * 1000000;
        ::timerfd_settime(timer, when ? TFD_TIMER_ABSTIME : 0, &spec, nullptr);
    }

    std::mutex mutex_;
    std::condition_variable called_;
    int alarm_;
    int clock_; // the watch's period
    int beat_;  // the longest silence while a watch runs
    const probe::QuietSlot *bands_;
    DeadMansSwitch deadMan_;
    bool armed_ = false;
    std::optional<Clock::time_point> armedFor_;
    bool beatDue_ = false;
    std::deque<Job> queue_; // read, not yet started
    std::string buf_;       // read, not yet a whole request
    std::string outbox_;
    std::uint64_t turn_ = 0; // moves on each time the lead is handed over
    std::uint64_t serials_ = 0;
    bool calling_ = false; // the leader runs a call not yet known slow
    Clock::time_point callSince_;
    std::uint64_t callSerial_ = 0;
    const std::string *callPath_ = nullptr;    // of the statvfs the leader runs
    std::vector<Stuck> stuck_;                 // calls handed over, until they return
    std::unordered_set<std::string> inFlight_; // paths whose statvfs runs
    int spares_ = 0;
    bool summoned_ = false; // a spare is to take the lead
    probe::WatchList watch_;
    std::shared_ptr<const std::vector<std::string>> paths_ =
        std::make_shared<const std::vector<std::string>>();
    std::vector<Watched> watched_; // by the place of its path in paths_
    std::unordered_map<std::string, size_t> index_;
    std::uint64_t watchGeneration_ = 0;
    size_t roundNext_ = 0;                      // the next path of the round; at the end: no round
    std::optional<Clock::time_point> nextBeat_; // moved on by every write
    Clock::time_point lastWrite_;
    std::chrono::milliseconds toldBeat_{0}; // the beat the last heartbeat told
};

} // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    (new Pool)->watch(); // never destroyed: stuck threads may still use it at exit
}
