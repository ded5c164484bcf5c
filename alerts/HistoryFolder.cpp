/*
 * Works out the state folder from the environment or the user's password entry, and creates it
 * level by level.
 */
#include "alerts/HistoryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dravik::alerts {

std::string defaultHistoryFolder() {
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/dravik";
    std::string home;
    if (const char *h = std::getenv("HOME"); h && *h)
        home = h;
    else if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    return home + "/.local/state/dravik";
}

bool makeStateFolder(const std::string &folder) {
    std::string path;
    std::size_t at = 0;
    while (at != std::string::npos) {
        // For /a/b this makes /a, then /a/b: the search starts past the leading slash, and at the
        // end npos takes the whole path.
        at = folder.find('/', at + 1);
        path = folder.substr(0, at);
        if (path.empty())
            continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        // stat succeeded, so errno is set by hand for the caller's message.
        errno = ENOTDIR;
        return false;
    }
    return true;
}

} // namespace dravik::alerts
