#include "platform/volumes/ProbeClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>

namespace dravik::volumes {

std::string defaultProbePath() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return "dravik-probe";
    std::string exe(buf, static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/') + 1) + "dravik-probe";
}

ProbeClient::ProbeClient(std::string probePath) : probePath_(std::move(probePath)) {}

ProbeClient::~ProbeClient() {
    stop();
    // A healthy probe ends as soon as it sees the socket close; give it a moment to be
    // reaped, but never wait for one that is stuck in the kernel.
    for (int i = 0; i < 20 && !unreaped_.empty(); ++i) {
        std::erase_if(unreaped_, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
        if (!unreaped_.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool ProbeClient::ensureRunning() {
    std::erase_if(unreaped_, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
    if (fd_ >= 0)
        return true;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return false;

    // The probe gets the socket as descriptor 0, /dev/null for output, and nothing else:
    // no display connection, no lock file, no store.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char *argv[] = {const_cast<char *>("dravik-probe"), nullptr};
    char *envp[] = {nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, probePath_.c_str(), &actions, &attr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(sv[1]);
    if (rc != 0) {
        ::close(sv[0]);
        return false;
    }
    fd_ = sv[0];
    pid_ = pid;
    return true;
}

void ProbeClient::stop() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (pid_ > 0) {
        if (::waitpid(pid_, nullptr, WNOHANG) == 0)
            unreaped_.push_back(pid_);
        pid_ = -1;
    }
    // Nothing more comes from that probe: its calls are no longer pending.
    outstanding_.clear();
    pendingKeys_.clear();
    inbox_.clear();
    unanswered_ = 0;
}

bool ProbeClient::isPending(probe::Kind kind, const std::string &path) const {
    return pendingKeys_.count({kind, path}) != 0;
}

bool ProbeClient::receive(Clock::time_point until) {
    const auto left = until - Clock::now();
    const auto ns =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
    timespec timeout{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::ppoll(&p, 1, &timeout, nullptr);
    if (ready < 0)
        return errno == EINTR;
    if (ready == 0)
        return true;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            inbox_.append(chunk, static_cast<size_t>(n));
            if (static_cast<size_t>(n) < sizeof chunk)
                return true;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false; // closed or broken
    }
}

void ProbeClient::dispatch(std::vector<std::optional<probe::Reply>> *results) {
    size_t pos = 0;
    for (;;) {
        probe::Reply reply;
        const probe::Decoded d = probe::decode(inbox_, pos, reply);
        if (d != probe::Decoded::Complete) {
            if (d == probe::Decoded::Invalid) {
                stop();
                return;
            }
            break;
        }
        auto it = outstanding_.find(reply.id);
        if (it == outstanding_.end())
            continue;
        pendingKeys_.erase({it->second.kind, it->second.path});
        const long index = it->second.batchIndex;
        outstanding_.erase(it);
        // A late answer of an earlier batch only frees its call for the next scan.
        if (index >= 0 && results) {
            (*results)[static_cast<size_t>(index)] = std::move(reply);
            --unanswered_;
        }
    }
    inbox_.erase(0, pos);
}

std::vector<std::optional<probe::Reply>> ProbeClient::run(const std::vector<Call> &calls,
                                                          Clock::time_point deadline) {
    std::vector<std::optional<probe::Reply>> results(calls.size());
    // Late answers that came in since the last batch free their calls first.
    if (fd_ >= 0) {
        if (!receive(Clock::now()))
            stop();
        else
            dispatch(nullptr);
    }
    for (auto &o : outstanding_)
        o.second.batchIndex = -1;
    if (calls.empty() || !ensureRunning())
        return results;

    std::string out;
    unanswered_ = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (!pendingKeys_.insert({calls[i].kind, calls[i].path}).second)
            continue; // still stuck from before (or asked twice in one batch)
        const std::uint32_t id = nextId_++;
        outstanding_.emplace(id, Outstanding{calls[i].kind, calls[i].path, static_cast<long>(i)});
        probe::encode(out, probe::Request{id, calls[i].kind, calls[i].path});
        ++unanswered_;
    }
    size_t sent = 0;
    while (sent < out.size()) {
        const ssize_t n = ::send(fd_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            stop(); // the probe died; the next batch starts a new one
            return std::vector<std::optional<probe::Reply>>(calls.size());
        }
        sent += static_cast<size_t>(n);
    }
    while (unanswered_ > 0 && fd_ >= 0) {
        if (Clock::now() >= deadline)
            break;
        if (!receive(deadline)) {
            dispatch(&results);
            stop();
            break;
        }
        dispatch(&results);
    }
    return results;
}

} // namespace dravik::volumes
