#include "window/Placement.h"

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
    return screen ? screen->availableGeometry() : QRect();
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
