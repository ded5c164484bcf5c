#pragma once
// Whether there is an X display to put the window on, asked before Qt starts: Qt aborts the
// process when its platform cannot start, which tells the user nothing useful.
#include <QString>

namespace dravik {

// Empty when $DISPLAY names an X server that answers; otherwise what to tell the user.
QString x11DisplayProblem();

} // namespace dravik
