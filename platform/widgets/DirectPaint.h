#pragma once
// A control that can paint what its paint event paints onto any painter, without a
// QWidget::render: that lays out the whole window first, whatever little it paints, and the
// window's shape asks for the few controls a repaint touched at every repaint.
class QPainter;

namespace dravik {

class DirectPaint {
public:
    virtual ~DirectPaint() = default;
    // Paints as the paint event would, with the painter's origin at the control's top left;
    // false where it cannot (the caller renders the control then).
    virtual bool paintDirectly(QPainter &painter) = 0;
};

} // namespace dravik
