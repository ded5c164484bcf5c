#pragma once
// Where the free-space history and the notices' memory live: $XDG_STATE_HOME/dravik, else
// ~/.local/state/dravik.
#include <string>

namespace dravik::alerts {

std::string defaultHistoryFolder();

// Makes the folder and each missing parent, private to the user as the XDG state folder is
// meant to be. False (errno set) when it is not there after.
bool makeStateFolder(const std::string &folder);

} // namespace dravik::alerts
