#include "alerts/HistoryFolder.h"

#include <cstdlib>
#include <pwd.h>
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

} // namespace dravik::alerts
