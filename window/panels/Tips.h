#pragma once
// The tip line's ten texts.
#include <array>

namespace dravik {

inline constexpr std::array<const char *, 10> Tips = {
    "DblClick at image to Open Drive",
    "DblClick at CD to Open CDROM",
    "Ctrl+DblClick at CD to Close CDROM",
    "Hold Mouse to view info about drive",
    "On Setup you can change color set",
    "On Setup you can change period update",
    "On Top - always will showing on front",
    "Program can showing with 50% transparented",
    "Top Right - send programm to right top angle",
    "Bottom Right - send programm to right Bottom angle",
};

} // namespace dravik
