#include "platform/widgets/FrameworkLabel.h"

#include <QEvent>
#include <QPainter>

namespace dravik {

namespace {
// The framework's disabled look: the text embossed once in the highlight colour, one pixel
// right and down, then in place in the shadow colour.
const QColor DisabledHighlight(255, 255, 255);
const QColor DisabledShadow(128, 128, 128);
} // namespace

FrameworkLabel::FrameworkLabel(QWidget *parent) : FrameworkControl(parent), metrics_(font()) {}

void FrameworkLabel::setText(const QString &text) {
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    adjustBounds();
    update();
}

void FrameworkLabel::setFontColor(const QColor &color) {
    if (color == fontColor_)
        return;
    fontColor_ = color;
    update();
}

void FrameworkLabel::setAlignment(Qt::Alignment alignment) {
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    update();
}

void FrameworkLabel::setAutoSize(bool on) {
    autoSize_ = on;
    adjustBounds();
}

QSize FrameworkLabel::textExtent(const QString &text) const {
    const QString measured = text.isEmpty() ? QStringLiteral(" ") : text;
    return {metrics_.horizontalAdvance(measured), metrics_.height()};
}

QRect FrameworkLabel::fittedGeometry(const QString &text, const QRect &from,
                                     Qt::Alignment alignment) const {
    if (!autoSize_)
        return from;
    const QSize size = textExtent(text);
    const int left = (alignment & Qt::AlignRight) ? from.x() + from.width() - size.width() : from.x();
    return {left, from.y(), size.width(), size.height()};
}

void FrameworkLabel::adjustBounds() {
    const QRect fitted = fittedGeometry(text_, geometry(), alignment_);
    if (fitted != geometry())
        setGeometry(fitted);
}

void FrameworkLabel::paintEvent(QPaintEvent *) {
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(font());
    const int flags = int(alignment_) | Qt::AlignTop | Qt::TextSingleLine;
    if (isEnabled()) {
        painter.setPen(fontColor_);
        painter.drawText(rect(), flags, text_);
        return;
    }
    painter.setPen(DisabledHighlight);
    painter.drawText(rect().translated(1, 1), flags, text_);
    painter.setPen(DisabledShadow);
    painter.drawText(rect(), flags, text_);
}

void FrameworkLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        metrics_ = QFontMetrics(font());
        adjustBounds();
        update();
    } else if (event->type() == QEvent::EnabledChange) {
        update();
    }
    FrameworkControl::changeEvent(event);
}

} // namespace dravik
