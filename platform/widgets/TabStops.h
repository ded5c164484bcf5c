#pragma once
// Tab stops of a part of the window that can be out of sight while shown (a panel slid shut to
// no width): its controls keep their place but Tab passes them by, and a focus left inside goes.
class QWidget;

namespace dravik {

// Off: every control inside frame that Tab reaches stops taking the focus, and a focus inside
// is cleared. On: they take it again as before. Either any number of times.
void setTabStops(QWidget *frame, bool on);

} // namespace dravik
