#include "platform/widgets/PanelControls.h"

#include <QPainter>

namespace dravik {

RoundShape::RoundShape(QWidget *parent) : FrameworkControl(parent) {}

void RoundShape::setBrushColor(TColor c) {
    if (c == brush_)
        return;
    brush_ = c;
    update();
}

void RoundShape::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // No antialiasing: a blended edge pixel next to the see-through key would show as a fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(toQColor(brush_));
    // The framework rounds the corners by a quarter of the shorter side.
    const qreal corner = std::min(width(), height()) / 4.0;
    p.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), corner / 2, corner / 2);
}

} // namespace dravik
