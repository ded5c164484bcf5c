// dravik-probe: makes the calls that can hang (statvfs on a dead server, probing a medium)
// on behalf of the volume layer, so that a call stuck in the kernel holds this small process
// and never the program with its window, tray icon and lock.
//
// Talks over the stream socket on descriptor 0 (see ProbeProtocol.h); one stuck call never
// delays another (see Pool). A heartbeat's answer is made as soon as it is read, before any
// call after it starts, and goes out with their answers or within the watchdog's moment, so
// an answer to it means this process still reads and writes, and no answer means none of
// those calls has started. Ends when the socket closes (a thread still stuck keeps the
// process until its call returns; it holds nothing anyone else waits for).
#include "platform/volumes/ProbeProtocol.h"

#include <blkid/blkid.h>
#include <poll.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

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

// One thread at a time, the leader, reads the socket and makes the calls it read itself, in
// order, and their answers go out in one write when it has no call left, with the heartbeat's
// answer in front: a healthy batch wakes this process once. A watchdog sees a call that takes
// long: it sends the answers held so far and hands the lead (the socket and the rest of the
// calls) to a spare thread, or a new one, so a stuck call holds up nothing but itself. The
// thread that was stuck sends its answer when its call returns and waits as a spare. The
// watchdog sleeps on a kernel timer that runs only while a call does and is not yet known
// slow, so neither a healthy batch nor a call stuck for hours wakes it again and again.
class Pool {
public:
    Pool() : alarm_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {
        if (alarm_ < 0)
            _exit(3); // no way to see a stuck call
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
            if (!calling_)
                continue; // the timer ran out as the leader finished
            if (Clock::now() - callSince_ < kSlowCall) {
                setAlarm(callSince_ + kSlowCall); // a later call of the same batch
                continue;
            }
            // The leader is stuck in its call: it is known slow and needs no more watching.
            ++turn_;
            calling_ = false;
            if (spares_ > 0) {
                summoned_ = true;
                called_.notify_one();
            } else {
                std::thread([this] { serve(); }).detach();
            }
            flushLocked(lock); // answers held behind the slow call go out now
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kSlowCall = std::chrono::milliseconds(2);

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
    // returned; only the leader reads the socket or starts a call.
    void lead(std::unique_lock<std::mutex> &lock) {
        const std::uint64_t turn = turn_;
        for (;;) {
            if (queue_.empty()) {
                flushLocked(lock);
                readBatch(lock);
                continue;
            }
            probe::Request req = std::move(queue_.front());
            queue_.pop_front();
            calling_ = true;
            callSince_ = Clock::now();
            if (!armed_)
                setAlarm(callSince_ + kSlowCall);
            lock.unlock();
            const probe::Reply reply = run(req);
            lock.lock();
            probe::encode(outbox_, reply);
            if (turn != turn_)
                return; // someone else leads now, and watches its own calls
            calling_ = false;
            if (queue_.empty() && armed_)
                setAlarm(std::nullopt);
        }
    }

    // Blocks until requests come in; the heartbeats among them are answered into the outbox
    // before any call after them starts.
    void readBatch(std::unique_lock<std::mutex> &lock) {
        char chunk[8192];
        lock.unlock();
        // Waits in poll, not in read: a waiting read is also woken each time the layer takes in
        // the answers (there is room to write again), one wake-up more per batch for nothing.
        pollfd readable{kSocket, POLLIN, 0};
        while (::poll(&readable, 1, -1) < 0 && errno == EINTR) {
        }
        ssize_t n = 0;
        do {
            n = ::read(kSocket, chunk, sizeof chunk);
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            _exit(0); // without waiting for threads that are stuck in the kernel
        takeStop();
        lock.lock();
        buf_.append(chunk, static_cast<size_t>(n));
        size_t pos = 0;
        bool loneBeat = false; // a heartbeat with no call after it
        for (;;) {
            probe::Request req;
            const probe::Decoded d = probe::decode(buf_, pos, req);
            if (d == probe::Decoded::Invalid)
                _exit(2);
            if (d == probe::Decoded::Incomplete)
                break;
            if (req.kind == probe::Kind::Heartbeat) {
                probe::Reply alive;
                alive.id = req.id;
                alive.kind = probe::Kind::Heartbeat;
                probe::encode(outbox_, alive);
                loneBeat = true;
                continue;
            }
            queue_.push_back(std::move(req));
            loneBeat = false;
        }
        buf_.erase(0, pos);
        if (loneBeat)
            flushLocked(lock); // answered at once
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
    // let go.
    void flushLocked(std::unique_lock<std::mutex> &lock) {
        if (outbox_.empty())
            return;
        std::string out;
        out.swap(outbox_);
        {
            std::lock_guard<std::mutex> writing(writeMutex);
            lock.unlock();
            sendAll(out);
        }
        lock.lock();
    }

    // The watchdog's next look; none disarms it.
    void setAlarm(std::optional<Clock::time_point> when) {
        itimerspec timer{};
        if (when) {
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(when->time_since_epoch())
                    .count();
            // steady_clock is CLOCK_MONOTONIC here; never zero, which would disarm.
            timer.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
            timer.it_value.tv_nsec = std::max<long>(static_cast<long>(ns % 1000000000), 1);
        }
        ::timerfd_settime(alarm_, when ? TFD_TIMER_ABSTIME : 0, &timer, nullptr);
        armed_ = when.has_value();
    }

    std::mutex mutex_;
    std::condition_variable called_;
    int alarm_;
    bool armed_ = false;
    std::deque<probe::Request> queue_; // read, not yet started
    std::string buf_;                  // read, not yet a whole request
    std::string outbox_;
    std::uint64_t turn_ = 0; // moves on each time the lead is handed over
    bool calling_ = false;   // the leader runs a call not yet known slow
    Clock::time_point callSince_;
    int spares_ = 0;
    bool summoned_ = false; // a spare is to take the lead
};

} // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    (new Pool)->watch(); // never destroyed: stuck threads may still use it at exit
}
