/*
 * Probes for a reachable display and gives back a sentence for the user, or an empty string when
 * nothing is known to stand in the way. The requested list is walked in order, and the first entry
 * without a problem ends the search. X is tested by really connecting, Wayland only by looking for
 * its socket file.
 */
#include "platform/system/DisplayCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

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
    // xcb_connect() returns an object even when it fails, so the error is asked for separately and
    // the disconnect is due either way.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    const bool failed = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (failed)
        return QStringLiteral("cannot open the X display %1").arg(display);
    return {};
}

namespace {

QString waylandDisplayProblem() {
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    const QString socket = QDir::isAbsolutePath(name)
                               ? name
                               : qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + name;
    if (QFileInfo(socket).exists())
        return {};
    return QStringLiteral("there is no Wayland display to show it on (%1 does not exist)")
        .arg(socket);
}

} // namespace

QString displayProblem(const QString &requested) {
    if (requested.trimmed().isEmpty())
        return x11DisplayProblem();
    QString first;
    for (const QString &entry : requested.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Cuts off plugin options: "xcb:a=b" is judged as "xcb".
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        QString problem;
        if (name == QLatin1String("xcb"))
            problem = x11DisplayProblem();
        else if (name.startsWith(QLatin1String("wayland")))
            problem = waylandDisplayProblem();
        else
            return {}; // offscreen, vnc and the like: Qt's own to judge
        if (problem.isEmpty())
            return {};
        // With "wayland;xcb" and both failing, the Wayland problem is the one told.
        if (first.isEmpty())
            first = problem;
    }
    return first;
}

} // namespace dravik
