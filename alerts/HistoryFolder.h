#pragma once
// Where the free-space history lives: $XDG_STATE_HOME/dravik, else ~/.local/state/dravik.
#include <string>

namespace dravik::alerts {

std::string defaultHistoryFolder();

} // namespace dravik::alerts
