#pragma once
// The two corners the window snaps to, in the work area (the screen less its panels).
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace dravik {

// The work area's right edge, not its width alone: a panel at the left or a primary screen
// that does not start at x = 0 would otherwise leave the window short of the corner.
QPoint topRightCorner(const QRect &workArea, const QSize &window);
QPoint bottomRightCorner(const QRect &workArea, const QSize &window);

// The work area of the primary screen: as the window manager keeps it where it tells (Qt's
// counts no panel once there is a second monitor), else as Qt reports it; empty without a
// screen.
QRect primaryWorkArea();

// Moves `window` (top level) to a corner of the primary screen's work area, or of the one
// given.
void moveToTopRight(QWidget *window);
void moveToBottomRight(QWidget *window);
void moveToTopRight(QWidget *window, const QRect &workArea);
void moveToBottomRight(QWidget *window, const QRect &workArea);

} // namespace dravik
