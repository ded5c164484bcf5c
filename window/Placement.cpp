/*
 * Works out where the window must stand to touch the top or bottom right corner of a work area,
 * and moves it there. The moves given no area ask primaryWorkArea for one, which converts the
 * window manager's device pixels to Qt's scaled coordinates.
 */
#include "window/Placement.h"

#include "platform/system/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dravik {

QPoint topRightCorner(const QRect &workArea, const QSize &window) {
    return {workArea.x() + workArea.width() - window.width(), workArea.y()};
}

QPoint bottomRightCorner(const QRect &workArea, const QSize &window) {
    return {workArea.x() + workArea.width() - window.width(),
            workArea.y() + workArea.height() - window.height()};
}

QRect primaryWorkArea() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    // Qt keeps a screen's top-left corner in its own pixels and scales the rest.
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    const ScreenArea monitor{logical.x(), logical.y(), qRound(logical.width() * ratio),
                             qRound(logical.height() * ratio)};
    const std::optional<ScreenArea> free = windowManagerWorkArea(monitor);
    if (!free)
        return screen->availableGeometry();
    // Only the distance from the screen's corner is scaled, not the corner itself. At ratio 2, on
    // a screen at (0, 0), a free area starting at y = 60 and 2100 high gives top 30 and end 1080.
    const QPoint topLeft(logical.x() + qRound((free->x - logical.x()) / ratio),
                         logical.y() + qRound((free->y - logical.y()) / ratio));
    const QPoint end(logical.x() + qRound((free->x + free->width - logical.x()) / ratio),
                     logical.y() + qRound((free->y + free->height - logical.y()) / ratio));
    // QRect's two-point form includes the bottom right point, hence one less than the end. The
    // intersection drops whatever lies outside the screen.
    return QRect(topLeft, end - QPoint(1, 1)) & logical;
}

void moveToTopRight(QWidget *window) { moveToTopRight(window, primaryWorkArea()); }

void moveToBottomRight(QWidget *window) { moveToBottomRight(window, primaryWorkArea()); }

void moveToTopRight(QWidget *window, const QRect &workArea) {
    // The frameless window's frame is the window itself, so its size is what must fit.
    window->move(topRightCorner(workArea, window->frameGeometry().size()));
}

void moveToBottomRight(QWidget *window, const QRect &workArea) {
    window->move(bottomRightCorner(workArea, window->frameGeometry().size()));
}

} // namespace dravik
