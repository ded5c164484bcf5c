// dravik-probe: makes the calls that can hang (statvfs on a dead server, probing a medium)
// on behalf of the volume layer, so that a call stuck in the kernel holds this small process
// and never the program with its window, tray icon and lock.
//
// Talks over the stream socket on descriptor 0 (see ProbeProtocol.h); one stuck call never
// delays another (see Pool). A heartbeat's answer is queued by the reading thread itself
// before it hands on the calls that came after it, and goes out with their answers or within
// the watchdog's moment, so an answer to it means this process still reads and writes, and no
// answer means none of those calls has started. Ends when the socket
// closes (a thread still stuck keeps the process until its call returns; it holds nothing
// anyone else waits for).
#include "platform/volumes/ProbeProtocol.h"

#include <blkid/blkid.h>
#include <sys/statvfs.h>
#include <sys/timerfd.h>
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
#include <vector>

namespace probe = dravik::volumes::probe;

namespace {

constexpr int kSocket = 0;

std::mutex writeMutex;

void sendAll(const std::string &bytes) {
    std::lock_guard<std::mutex> lock(writeMutex);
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

// Requests are served in order by one thread while all goes well, and its answers go out
// in one write when the queue runs dry, so a healthy batch costs one wake-up each way. A
// watchdog sees a call that takes long: it sends the answers held so far and starts another
// thread for the rest of the queue, so a stuck call holds up nothing but itself. The
// watchdog sleeps on a kernel timer that runs only while a call does, so a healthy batch
// never wakes it.
class Pool {
public:
    Pool() : alarm_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC)) {
        if (alarm_ < 0)
            _exit(3); // no way to see a stuck call
        std::thread([this] { watch(); }).detach();
    }

    // The heartbeat's answer goes out with the batch's answers, or by the watchdog as soon as
    // a call turns slow, so a healthy batch costs the layer one wake-up, not two.
    void submit(const std::optional<probe::Reply> &alive, std::vector<probe::Request> batch) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (alive)
            probe::encode(outbox_, *alive);
        for (probe::Request &r : batch)
            queue_.push_back(std::move(r));
        if (idle_ == 0)
            startWorker();
        else
            ready_.notify_one();
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kSlowCall = std::chrono::milliseconds(2);

    struct Worker {
        bool busy = false;
        Clock::time_point since;
    };

    void startWorker() {
        workers_.push_back(std::make_unique<Worker>());
        Worker *w = workers_.back().get();
        std::thread([this, w] { work(*w); }).detach();
    }

    void flushLocked(std::unique_lock<std::mutex> &lock) {
        if (outbox_.empty())
            return;
        std::string out;
        out.swap(outbox_);
        lock.unlock();
        sendAll(out);
        lock.lock();
    }

    // The watchdog's next look; none disarms it.
    void setAlarm(std::optional<Clock::time_point> when) {
        itimerspec spec{};
        if (when) {
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(when->time_since_epoch())
                    .count();
            // steady_clock is CLOCK_MONOTONIC here; never zero, which would disarm.
            spec.it_value.tv_sec = static_cast<time_t>(ns / 1000000000);
            spec.it_value.tv_nsec = std::max<long>(static_cast<long>(ns % 1000000000), 1);
        }
        ::timerfd_settime(alarm_, when ? TFD_TIMER_ABSTIME : 0, &spec, nullptr);
        armed_ = when.has_value();
    }

    void work(Worker &self) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            while (queue_.empty()) {
                ++idle_;
                ready_.wait(lock);
                --idle_;
            }
            probe::Request req = std::move(queue_.front());
            queue_.pop_front();
            self.busy = true;
            self.since = Clock::now();
            if (!armed_)
                setAlarm(self.since + kSlowCall);
            lock.unlock();
            const probe::Reply reply = run(req);
            lock.lock();
            self.busy = false;
            probe::encode(outbox_, reply);
            if (queue_.empty()) {
                if (armed_ && !anyWatchedLocked(Clock::now()))
                    setAlarm(std::nullopt);
                flushLocked(lock);
            }
        }
    }

    // A call runs that has not yet turned slow (one known slow needs no more watching).
    bool anyWatchedLocked(Clock::time_point now) const {
        return std::any_of(workers_.begin(), workers_.end(),
                           [now](const auto &w) { return w->busy && now - w->since < kSlowCall; });
    }

    // Wakes only when a call may just have turned slow: a call that stays stuck for hours
    // must not keep the probe polling.
    void watch() {
        auto isSlow = [](const Worker &w, Clock::time_point now) {
            return w.busy && now - w.since >= kSlowCall;
        };
        for (;;) {
            std::uint64_t expirations = 0;
            if (::read(alarm_, &expirations, sizeof expirations) < 0 && errno != EINTR)
                _exit(3);
            std::unique_lock<std::mutex> lock(mutex_);
            armed_ = false;
            bool anySlow = false;
            for (const auto &w : workers_)
                anySlow = anySlow || isSlow(*w, Clock::now());
            if (anySlow) {
                flushLocked(lock); // answers held behind a slow call go out now
                bool allSlow = idle_ == 0;
                for (const auto &w : workers_)
                    allSlow = allSlow && isSlow(*w, Clock::now());
                if (!queue_.empty() && allSlow)
                    startWorker();
            }
            // The next moment a running call turns slow; calls known slow need no more watching.
            const auto now = Clock::now();
            std::optional<Clock::time_point> nextCheck;
            for (const auto &w : workers_)
                if (w->busy && !isSlow(*w, now) &&
                    (!nextCheck || w->since + kSlowCall < *nextCheck))
                    nextCheck = w->since + kSlowCall;
            if (!queue_.empty())
                nextCheck = std::min(nextCheck.value_or(Clock::time_point::max()), now + kSlowCall);
            // Without a next look, the next call to start arms the timer again.
            if (nextCheck)
                setAlarm(*nextCheck);
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    int alarm_;
    bool armed_ = false;
    std::deque<probe::Request> queue_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::string outbox_;
    int idle_ = 0;
};

} // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    Pool *pool = new Pool; // never destroyed: stuck threads may still use it at exit
    std::string buf;
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(kSocket, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        buf.append(chunk, static_cast<size_t>(n));
        size_t pos = 0;
        std::optional<probe::Reply> alive; // the heartbeat the calls after it are behind
        std::vector<probe::Request> batch;
        auto handOn = [&] {
            if (alive && batch.empty()) {
                std::string out;
                probe::encode(out, *alive);
                sendAll(out); // a lone heartbeat is answered at once
            } else if (!batch.empty()) {
                pool->submit(alive, std::move(batch));
            }
            alive.reset();
            batch.clear();
        };
        for (;;) {
            probe::Request req;
            const probe::Decoded d = probe::decode(buf, pos, req);
            if (d == probe::Decoded::Invalid)
                _exit(2);
            if (d == probe::Decoded::Incomplete)
                break;
            if (req.kind == probe::Kind::Heartbeat) {
                handOn();
                alive.emplace();
                alive->id = req.id;
                alive->kind = probe::Kind::Heartbeat;
                continue;
            }
            batch.push_back(std::move(req));
        }
        handOn();
        buf.erase(0, pos);
    }
    _exit(0); // without waiting for threads that are stuck in the kernel
}
