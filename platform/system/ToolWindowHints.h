#pragma once
// Keeps a window off the task bar and the pager on X11. Qt::Tool alone is not enough for
// every panel, and the state is lost whenever Qt re-creates the X window, so the hints are
// set again on each creation and each show, and asked for again whenever the window manager
// maps any window of the program (Qt may have put up a new one without telling the widget).
// Does nothing on other platforms.
#include <QObject>

class QWidget;

namespace dravik {

class ToolWindowHints : public QObject {
    Q_OBJECT
public:
    // Watches `window` (a top-level widget) for as long as it lives.
    explicit ToolWindowHints(QWidget *window);

    // _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER: written into the property while the window
    // is unmapped (the window manager reads it when mapping), asked of the window manager by a
    // client message once it is mapped.
    static void applyBeforeMap(QWidget *window);
    static void applyWhileMapped(QWidget *window);

    // Stay-on-top at once, without re-creating the window (which would drop the hints above).
    // Qt's xcb still puts up a new X window at the next show after any change of it.
    static void setStaysOnTop(QWidget *window, bool on);

    // True when the X11 calls above can take effect (the xcb platform).
    static bool available();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
};

} // namespace dravik
