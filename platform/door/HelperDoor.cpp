#include "platform/door/HelperDoor.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char **environ;

namespace dravik {

// One helper at work: its process, a descriptor that turns readable when it ends, and the
// read end of its output.
struct HelperDoor::Running {
    pid_t pid = -1;
    int pidFd = -1;
    int output = -1;
    Move how = Move::Open;
    QSocketNotifier *ended = nullptr;
};

namespace {

QString readAll(int fd) {
    QByteArray text;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 4096)
        text.append(buf, n);
    return QString::fromLocal8Bit(text).trimmed();
}

} // namespace

HelperDoor::HelperDoor(QString helperPath, QObject *parent)
    : QObject(parent),
      helperPath_(helperPath.isEmpty() ? defaultHelperPath() : std::move(helperPath)) {}

HelperDoor::~HelperDoor() {
    for (auto &[device, r] : moves_) {
        delete r->ended;
        // Reaped if it is done; one still stuck in the drive is left to end by itself.
        ::waitpid(r->pid, nullptr, WNOHANG);
        ::close(r->pidFd);
        ::close(r->output);
        delete r;
    }
}

QString HelperDoor::defaultHelperPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dravik-door");
}

qint64 HelperDoor::helperPid(const QString &device) const {
    const auto it = moves_.find(device);
    return it == moves_.end() ? 0 : it->second->pid;
}

bool HelperDoor::move(const QString &device, Move how) {
    // A second double click while the tray still moves would only queue up behind it.
    if (device.isEmpty() || isMoving(device))
        return false;
    int out[2];
    if (::pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;

    const QByteArray helper = helperPath_.toLocal8Bit();
    const QByteArray node = device.toLocal8Bit();
    // The device goes as one argument of its own, never through a shell.
    char verb[] = "open";
    char closeVerb[] = "close";
    char *argv[] = {const_cast<char *>(helper.constData()), how == Move::Open ? verb : closeVerb,
                    const_cast<char *>(node.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, helper.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return false;
    }
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd < 0) {
        // Cannot watch it: let it move the door, and reap it when it is done at the end.
        ::close(out[0]);
        return true;
    }

    auto *r = new Running{pid, pidFd, out[0], how, nullptr};
    r->ended = new QSocketNotifier(pidFd, QSocketNotifier::Read);
    connect(r->ended, &QSocketNotifier::activated, this, [this, device] { reap(device); });
    moves_.emplace(device, r);
    return true;
}

void HelperDoor::reap(const QString &device) {
    const auto it = moves_.find(device);
    if (it == moves_.end())
        return;
    Running *r = it->second;
    moves_.erase(it);
    int status = 0;
    const bool gone = ::waitpid(r->pid, &status, WNOHANG) == r->pid;
    const QString message = readAll(r->output);
    r->ended->setEnabled(false); // before its descriptor closes
    r->ended->deleteLater();
    ::close(r->pidFd);
    ::close(r->output);
    const bool ok = gone && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const Move how = r->how;
    delete r;
    emit finished(device, how, ok,
                  ok                  ? QString()
                  : message.isEmpty() ? QStringLiteral("the door helper failed")
                                      : message);
}

} // namespace dravik
