#include "platform/widgets/FrameworkLabel.h"

#include <QEvent>
#include <QPainter>

namespace dravik {

namespace {
// The framework's disabled look: the text embossed once in the highlight colour, one pixel
// right and down, then in place in the shadow colour.
const QColor DisabledHighlight(255, 255, 255);
const QColor DisabledShadow(128, 128, 128);

// No window is this many glyphs wide: of a longer text only the part nearest the anchored edge
// can ever be seen, and laying out all of it (a label may be megabytes long) would stall.
constexpr qsizetype ShownLength = 4096;

// The part of text drawn and measured with that alignment, never splitting a surrogate pair.
QString shownPart(const QString &text, Qt::Alignment alignment) {
    if (text.size() <= ShownLength)
        return text;
    qsizetype from = 0;
    if (alignment & Qt::AlignRight)
        from = text.size() - ShownLength;
    else if (alignment & Qt::AlignHCenter)
        from = (text.size() - ShownLength) / 2;
    qsizetype length = ShownLength;
    if (from > 0 && text.at(from).isLowSurrogate()) {
        ++from;
        --length;
    }
    if (text.at(from + length - 1).isHighSurrogate())
        --length;
    return text.mid(from, length);
}

} // namespace

FrameworkLabel::FrameworkLabel(QWidget *parent) : FrameworkControl(parent), metrics_(font()) {
    measureFont();
}

void FrameworkLabel::measureFont() {
    metrics_ = QFontMetrics(font());
    blankExtent_ = {metrics_.horizontalAdvance(QStringLiteral(" ")), metrics_.height()};
    textExtent_ = measure(text_, alignment_);
}

QSize FrameworkLabel::measure(const QString &whole, Qt::Alignment alignment) const {
    if (whole.isEmpty())
        return blankExtent_;
    const QString text = shownPart(whole, alignment);
    // A size text and its shadow get the same text in the same font, one after the other.
    // Never destroyed: no font outlives the application's font cache.
    struct Last {
        QFont font;
        QString text;
        QSize extent;
    };
    static Last *const last = new Last;
    if (text != last->text || font() != last->font) {
        last->extent = {metrics_.horizontalAdvance(text), metrics_.height()};
        last->text = text;
        last->font = font();
    }
    return last->extent;
}

void FrameworkLabel::setText(const QString &text) {
    if (text == text_)
        return;
    text_ = text;
    shown_ = shownPart(text_, alignment_);
    textExtent_ = measure(text_, alignment_);
    setAccessibleName(text);
    noteChange();
    adjustBounds();
    update();
}

void FrameworkLabel::setFontColor(const QColor &color) {
    if (color == fontColor_)
        return;
    fontColor_ = color;
    noteChange();
    // The colour belongs to the font, and any change of the font refits.
    adjustBounds();
    update();
}

void FrameworkLabel::setAlignment(Qt::Alignment alignment) {
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    if (text_.size() > ShownLength) {
        shown_ = shownPart(text_, alignment_);
        textExtent_ = measure(text_, alignment_);
    }
    noteChange();
    update();
}

void FrameworkLabel::setAutoSize(bool on) {
    if (on == autoSize_)
        return;
    autoSize_ = on;
    noteChange();
    adjustBounds();
}

QSize FrameworkLabel::textExtent(const QString &text) const {
    // The layout pass asks for the blank and for the label's own text on every row of
    // every refresh: both are measured once per text and font.
    if (text.isEmpty())
        return blankExtent_;
    if (text == text_)
        return textExtent_;
    return measure(text, alignment_);
}

QRect FrameworkLabel::fittedGeometry(const QString &text, const QRect &from,
                                     Qt::Alignment alignment) const {
    if (!autoSize_)
        return from;
    const QSize size = text.size() > ShownLength && alignment != alignment_
                           ? measure(text, alignment)
                           : textExtent(text);
    const int left =
        (alignment & Qt::AlignRight) ? from.x() + from.width() - size.width() : from.x();
    return {left, from.y(), size.width(), size.height()};
}

void FrameworkLabel::adjustBounds() {
    const QRect fitted = fittedGeometry(text_, geometry(), alignment_);
    if (fitted != geometry()) {
        setGeometry(fitted);
        noteChange(); // also while hidden, when no event says so
    }
}

void FrameworkLabel::paintEvent(QPaintEvent *) {
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    paintText(painter);
}

bool FrameworkLabel::paintDirectly(QPainter &painter) {
    if (!text_.isEmpty()) {
        painter.setLayoutDirection(layoutDirection());
        paintText(painter);
    }
    return true;
}

void FrameworkLabel::paintText(QPainter &painter) {
    painter.setFont(font());
    const int flags = int(alignment_) | Qt::AlignTop | Qt::TextSingleLine;
    if (isEnabled()) {
        painter.setPen(fontColor_);
        painter.drawText(rect(), flags, shown_);
        return;
    }
    painter.setPen(DisabledHighlight);
    painter.drawText(rect().translated(1, 1), flags, shown_);
    painter.setPen(DisabledShadow);
    painter.drawText(rect(), flags, shown_);
}

void FrameworkLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        measureFont();
        adjustBounds();
        update();
    } else if (event->type() == QEvent::EnabledChange) {
        update();
    }
    FrameworkControl::changeEvent(event);
}

} // namespace dravik
