/*
 * Locates a helper's executable next to the running program and spawns it over a socket pair. The
 * parent keeps the non-blocking end and the child gets the other as descriptor 0. The file actions
 * run in the child in the order they were added, so the final sweep of descriptors must come last.
 */
#include "platform/process/HelperProcess.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dravik::process {

std::string helperBeside(const char *name) {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so the length it returns bounds the string.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return name;
    const std::string exe(buf, static_cast<size_t>(n));
    // "/opt/app/main" gives "/opt/app/" plus the name.
    return exe.substr(0, exe.rfind('/') + 1) + name;
}

int startHelper(const std::string &path, const char *name, Helper &out, int shared) {
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return errno;
    ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 lacks close-on-exec, so it survives the exec while sv[1] itself does
    // not.
    posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (shared >= 0)
        posix_spawn_file_actions_adddup2(&actions, shared, 3);
    // Starts at 4 when descriptor 3 holds the shared one, which would otherwise be closed again.
    posix_spawn_file_actions_addclosefrom_np(&actions, shared >= 0 ? 4 : 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Exec resets caught signals by itself but leaves ignored ones ignored, hence the explicit
    // reset.
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char *argv[] = {const_cast<char *>(name), nullptr};
    char *envp[] = {nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself; errno is not consulted.
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(sv[1]);
    if (rc != 0) {
        ::close(sv[0]);
        return rc;
    }
    // From here the caller owns both: the descriptor to close and the child to wait for.
    out = Helper{pid, sv[0]};
    return 0;
}

} // namespace dravik::process
