/*
 * Lists one folder at a time by sending a numbered request to a helper process and gathering its
 * replies when the caller comes for them. list() sends, receive() decodes what the socket holds
 * into news_, end() records an outcome, and take() hands the news over and applies the deadline. A
 * reply counts only while its number matches id_. A helper killed in mid-listing moves from live_
 * to abandoned_, where reap() looks at it from time to time without blocking.
 */
#include "platform/folders/HelperLister.h"

#include "platform/folders/ListerProtocol.h"
#include "platform/process/HelperProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>
#include <utility>

namespace dravik::folders {
namespace {

using namespace std::chrono_literals;

// More unread bytes than this are no batch of names still coming in.
constexpr size_t kInboxLimit = 4u << 20;
// The wait between looks at a killed helper doubles: 20, 40, 80 and so on to 5120 ms, then 10 s
// each time.
constexpr std::chrono::milliseconds kFirstReapCheck{20};
constexpr std::chrono::milliseconds kLongestReapCheck{10000};

} // namespace

std::string defaultListerPath() { return process::helperBeside("dravik-lister"); }

HelperLister::HelperLister(std::string helperPath, Options options)
    : helperPath_(helperPath.empty() ? defaultListerPath() : std::move(helperPath)),
      options_(options), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {}

HelperLister::~HelperLister() {
    if (live_.pid > 0) {
        ::close(live_.fd);
        ::kill(live_.pid, SIGKILL);
        abandoned_.push_back({live_.pid, {}, {}});
    }
    // Reap what ends at once; one stuck in the kernel is left to init.
    for (int i = 0; i < 20 && !abandoned_.empty(); ++i) {
        // nextCheck plays no part here: each helper left is tried on every round, for about 20 ms
        // in all.
        std::erase_if(abandoned_,
                      [](const Abandoned &a) { return ::waitpid(a.pid, nullptr, WNOHANG) != 0; });
        if (!abandoned_.empty())
            std::this_thread::sleep_for(1ms);
    }
    if (epoll_ >= 0)
        ::close(epoll_);
}

bool HelperLister::start() {
    process::Helper helper;
    if (const int rc = process::startHelper(helperPath_, "dravik-lister", helper); rc != 0) {
        errno = rc;
        return false;
    }
    const int fd = helper.fd;
    const pid_t pid = helper.pid;
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    live_ = Live{pid, fd};
    return true;
}

// Leaves id_ and state_ alone, so a caller can still ask running() afterwards whether a listing
// was lost. The inbox goes too: half a reply from this helper must not run into the next one's
// bytes.
void HelperLister::giveUp(Clock::time_point now) {
    if (live_.pid <= 0)
        return;
    ::close(live_.fd); // leaves the epoll set with it
    ::kill(live_.pid, SIGKILL);
    abandoned_.push_back({live_.pid, now + kFirstReapCheck, kFirstReapCheck});
    live_ = Live{};
    inbox_.clear();
}

void HelperLister::reap(Clock::time_point now) {
    std::erase_if(abandoned_, [&](Abandoned &a) {
        if (now < a.nextCheck)
            return false;
        // Nonzero means reaped, or an error such as no such child; either way there is nothing
        // left to wait for.
        if (::waitpid(a.pid, nullptr, WNOHANG) != 0)
            return true;
        a.interval = std::min<Clock::duration>(a.interval * 2, kLongestReapCheck);
        a.nextCheck = now + a.interval;
        return false;
    });
}

bool HelperLister::running() const {
    // A listing turned away because too many helpers are stuck is NotResponding with id_ 0: not
    // running, so the same folder can be asked for again.
    return id_ != 0 && (state_ == ListingState::Listing || state_ == ListingState::NotResponding);
}

// Names already in news_ stay for the next take(). The helper is not touched: after Listed it
// stays live and serves the next listing.
void HelperLister::end(ListingState state, std::string problem) {
    id_ = 0;
    state_ = state;
    news_.state = state;
    news_.problem = std::move(problem);
    newsWaiting_ = true;
}

bool HelperLister::list(const std::string &folder) {
    const auto now = Clock::now();
    if (running() && folder == folder_)
        return false; // not asked again while it may hang
    if (running())
        giveUp(now); // busy with a listing nobody wants now
    reap(now);
    folder_ = folder;
    news_ = ListingNews{};
    id_ = nextId_++;
    state_ = ListingState::Listing;
    due_ = now + options_.deadline;
    newsWaiting_ = true;

    std::string request;
    wire::encode(request, wire::Request{id_, folder});
    // A helper found gone on the way is replaced once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (live_.pid <= 0) {
            if (abandoned_.size() >= options_.maxAbandoned) {
                // Every helper there may be is stuck: this drive, or another, does not answer.
                end(ListingState::NotResponding);
                return true;
            }
            if (!start()) {
                end(ListingState::Failed, "the folder lister " + helperPath_ +
                                              " could not be started (" + std::strerror(errno) +
                                              ")");
                return true;
            }
        }
        // A fresh request fits in the empty socket whole, or the helper is gone.
        const ssize_t n =
            ::send(live_.fd, request.data(), request.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        // A short send counts as a failure too: the helper would wait for the rest, and nothing
        // here sends it later.
        if (n == static_cast<ssize_t>(request.size()))
            return true;
        giveUp(now);
    }
    end(ListingState::Failed, "the folder lister " + helperPath_ + " does not take requests");
    return true;
}

void HelperLister::abandon() {
    // Once a listing has ended its helper is idle and is kept; only one still busy is killed.
    if (running() && id_ != 0)
        giveUp(Clock::now());
    id_ = 0;
    state_ = ListingState::Idle;
    folder_.clear();
    news_ = ListingNews{};
    newsWaiting_ = false;
}

void HelperLister::receive(Clock::time_point now) {
    bool closed = false;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(live_.fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            inbox_.append(chunk, static_cast<size_t>(n));
            // Stops reading so that the decoding below can free room; whatever is left in the
            // socket keeps the epoll handle readable.
            if (inbox_.size() > kInboxLimit)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // An empty socket is the normal way out. End of stream or another error marks the helper
        // as gone, which is acted on only after what it sent has been decoded.
        closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
    }
    size_t pos = 0;
    for (;;) {
        wire::Reply reply;
        const wire::Decoded d = wire::decode(inbox_, pos, reply);
        if (d == wire::Decoded::Incomplete)
            break;
        if (d == wire::Decoded::Invalid) {
            giveUp(now);
            if (running())
                end(ListingState::Failed, "the folder lister sent what makes no sense");
            return;
        }
        if (reply.id != id_ || id_ == 0)
            continue;
        newsWaiting_ = true;
        if (reply.kind == wire::Kind::Entries) {
            for (std::string &name : reply.names)
                news_.names.push_back(std::move(name));
        } else if (reply.error == 0) {
            end(ListingState::Listed);
        } else if (reply.error == ENOENT || reply.error == ENOTDIR) {
            end(ListingState::Gone);
        } else {
            end(ListingState::Failed, std::strerror(reply.error));
        }
    }
    // What remains is the start of a message whose rest comes with a later read.
    inbox_.erase(0, pos);
    if (inbox_.size() > kInboxLimit) {
        giveUp(now);
        if (running())
            end(ListingState::Failed, "the folder lister sent more than any answer holds");
        return;
    }
    if (closed) {
        // Ended on its own: reaped like one given up on.
        giveUp(now);
        if (running())
            end(ListingState::Failed, "the folder lister ended before the folder was read");
    }
}

ListingNews HelperLister::take() {
    const auto now = Clock::now();
    reap(now);
    if (live_.pid > 0)
        receive(now);
    // Checked after receive(), so an end that came in late but before this call is told as Listed,
    // not as NotResponding.
    if (state_ == ListingState::Listing && now >= due_) {
        state_ = ListingState::NotResponding;
        newsWaiting_ = true;
    }
    news_.state = state_;
    ListingNews out = std::exchange(news_, ListingNews{});
    news_.state = state_;
    newsWaiting_ = false;
    return out;
}

std::optional<HelperLister::Clock::time_point> HelperLister::wakeTime() const {
    std::optional<Clock::time_point> next;
    auto consider = [&next](Clock::time_point t) {
        if (!next || t < *next)
            next = t;
    };
    // Covers outcomes no socket will announce, such as a helper that could not be started.
    if (newsWaiting_)
        consider(Clock::now());
    // Past the deadline due_ drops out, or a time in the past would wake the caller without end.
    if (state_ == ListingState::Listing)
        consider(due_);
    for (const Abandoned &a : abandoned_)
        consider(a.nextCheck);
    return next;
}

} // namespace dravik::folders
