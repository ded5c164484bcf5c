#include "platform/system/EndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace dravik {

namespace {

// The self-pipe: the handler may only write(2); the window thread reads the signal number.
int pipeEnds[2] = {-1, -1};
constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onEndingSignal(int number) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

void EndSignals::catchEarly() {
    if (pipeEnds[0] >= 0)
        return;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the default action (ending at once) stays
    struct sigaction action = {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : endingSignals)
        ::sigaction(number, &action, nullptr);
}

EndSignals::EndSignals(QObject *parent) : QObject(parent) {
    catchEarly();
    if (pipeEnds[0] < 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::takeSignal);
}

EndSignals::~EndSignals() {
    // A signal after the window is gone ends the process the ordinary way.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int number : endingSignals)
        ::sigaction(number, &action, nullptr);
}

void EndSignals::takeSignal() {
    unsigned char byte = 0;
    int last = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1)
        last = byte;
    if (last)
        emit endRequested(last);
}

} // namespace dravik
