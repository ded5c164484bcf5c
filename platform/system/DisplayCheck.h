#pragma once
// Whether there is a display to put the window on, asked before Qt starts: Qt aborts the
// process when its platform cannot start, which tells the user nothing useful and leaves the
// single-instance lock behind.
#include <QString>

namespace dravik {

// Empty when $DISPLAY names an X server that answers; otherwise what to tell the user.
QString x11DisplayProblem();

// The same for the platform Qt is going to start: `requested` is what QT_QPA_PLATFORM (or a
// -platform argument) asks for, a list separated by ';' whose first working entry Qt takes;
// empty means X. Entries this cannot judge are left to Qt.
QString displayProblem(const QString &requested);

} // namespace dravik
