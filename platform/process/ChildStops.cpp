#include "platform/process/ChildStops.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dravik::process {

namespace {

// The write ends the handler writes to; -1 for a free place. A handler may run on any thread
// at any time, so it only reads these and writes(2); a place given up waits for the handlers
// running at that moment before its pipe is closed, so no byte ever reaches a reused number.
constexpr int kPlaces = 32;
std::atomic<int> places[kPlaces] = {};
std::atomic<int> handlersRunning{0};
struct sigaction previous = {};
std::once_flag installed;

extern "C" void onChild(int number, siginfo_t *info, void *context) {
    const int saved = errno;
    handlersRunning.fetch_add(1);
    for (std::atomic<int> &place : places)
        if (const int fd = place.load(); fd >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1); // full: already told
        }
    handlersRunning.fetch_sub(1);
    // Whoever caught it before keeps hearing of it.
    if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction)
        previous.sa_sigaction(number, info, context);
    else if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler != SIG_DFL &&
             previous.sa_handler != SIG_IGN)
        previous.sa_handler(number);
    errno = saved;
}

void install() {
    for (std::atomic<int> &place : places)
        place.store(-1);
    struct sigaction action = {};
    action.sa_sigaction = onChild;
    sigemptyset(&action.sa_mask);
    // Without SA_NOCLDSTOP: a stop is what is to be told.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    ::sigaction(SIGCHLD, &action, &previous);
}

} // namespace

ChildStops::ChildStops() {
    std::call_once(installed, install);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    for (std::atomic<int> &place : places) {
        int free = -1;
        if (place.compare_exchange_strong(free, ends[1])) {
            read_ = ends[0];
            write_ = ends[1];
            return;
        }
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

ChildStops::~ChildStops() {
    if (write_ < 0)
        return;
    for (std::atomic<int> &place : places) {
        int mine = write_;
        if (place.compare_exchange_strong(mine, -1))
            break;
    }
    while (handlersRunning.load() > 0)
        ::sched_yield();
    ::close(write_);
    ::close(read_);
}

bool ChildStops::take() {
    if (read_ < 0)
        return false;
    bool told = false;
    char chunk[64];
    ssize_t n = 0;
    while ((n = ::read(read_, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        told = told || n > 0;
    return told;
}

bool ChildStops::isStopped(int pid) {
    siginfo_t info = {};
    if (pid <= 0 ||
        ::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0)
        return false;
    return info.si_pid == pid && info.si_code == CLD_STOPPED;
}

} // namespace dravik::process
