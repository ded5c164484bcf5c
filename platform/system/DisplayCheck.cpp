#include "platform/system/DisplayCheck.h"

#include <xcb/xcb.h>

namespace dravik {

QString x11DisplayProblem() {
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return QStringLiteral("needs an X display: this Wayland session has no XWayland "
                                  "(DISPLAY is not set)");
        return QStringLiteral("there is no display to show it on (DISPLAY is not set)");
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (failed)
        return QStringLiteral("cannot open the X display %1").arg(display);
    return {};
}

} // namespace dravik
