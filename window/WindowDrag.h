#pragma once
// Dragging the borderless window by any of its painted parts: the rows' controls and the
// panels' faces. Both families of handlers are the same three operations.
#include <QPoint>

class QWidget;

namespace dravik {

struct RowHandlers;

struct WindowState;

class WindowDrag {
public:
    WindowDrag(QWidget *window, WindowState &state) : window_(window), state_(state) {}

    // Positions are in the coordinates of the pressed control, which moves with the window:
    // the point that was grabbed stays under the pointer.
    // Binds the rows' drag events to this object.
    void bindTo(RowHandlers &rows);
    void Image1MouseDown(QWidget *sender, Qt::MouseButton button, QPoint at);
    void Image1MouseMove(QWidget *sender, QPoint at);
    void Image1MouseUp(QWidget *sender, Qt::MouseButton button, QPoint at);

    // The panels' family.
    void Image_cdMouseDown(QWidget *sender, Qt::MouseButton button, QPoint at) {
        Image1MouseDown(sender, button, at);
    }
    void Image_cdMouseMove(QWidget *sender, QPoint at) { Image1MouseMove(sender, at); }
    void Image_cdMouseUp(QWidget *sender, Qt::MouseButton button, QPoint at) {
        Image1MouseUp(sender, button, at);
    }

private:
    QWidget *window_;
    WindowState &state_;
};

} // namespace dravik
