#include "window/WindowDrag.h"

#include "strip/RowHandlers.h"
#include "window/WindowState.h"

#include <QWidget>

namespace dravik {

void WindowDrag::Image1MouseDown(QWidget *, Qt::MouseButton button, QPoint at) {
    if (button != Qt::LeftButton)
        return;
    state_.DragActive = true;
    state_.DragStartX = at.x();
    state_.DragStartY = at.y();
}

// The buttons held are not looked at, and there is no minimum distance.
void WindowDrag::Image1MouseMove(QWidget *, QPoint at) {
    if (!state_.DragActive)
        return;
    // Left and top in one request: two would let the window manager draw a step between.
    window_->move(window_->x() + at.x() - state_.DragStartX,
                  window_->y() + at.y() - state_.DragStartY);
}

void WindowDrag::Image1MouseUp(QWidget *, Qt::MouseButton, QPoint) { state_.DragActive = false; }

void WindowDrag::bindTo(RowHandlers &rows) {
    rows.Image1MouseDown = [this](QWidget *c, Qt::MouseButton b, QPoint p) {
        Image1MouseDown(c, b, p);
    };
    rows.Image1MouseMove = [this](QWidget *c, QPoint p) { Image1MouseMove(c, p); };
    rows.Image1MouseUp = [this](QWidget *c, Qt::MouseButton b, QPoint p) {
        Image1MouseUp(c, b, p);
    };
}

} // namespace dravik
