/*
 * Paints a caption over a shifted copy of itself and, when framed, a one-pixel bevel that follows
 * the mouse. The mouse and hover handlers only record state and ask for a repaint; the paint event
 * reads that state back, and captionRect() gives it the place of the text. Each handler then
 * passes its event on to the base class.
 */
#include "platform/widgets/FlatButton.h"

#include "platform/widgets/WindowFont.h"

#include <QMouseEvent>
#include <QPainter>

namespace dravik {

FlatButton::FlatButton(QWidget *parent) : FrameworkControl(parent) {
    setFont(windowFont(true));
    setTakesKeyboard(true);
    setAccessibleRole(QAccessible::Button);
    setAttribute(Qt::WA_Hover);
}

void FlatButton::setText(const QString &text) {
    if (text == text_)
        return;
    text_ = text;
    setAccessibleName(text);
    // The size hint depends on the caption, so a layout has to ask for it again.
    updateGeometry();
    update();
}

void FlatButton::setFontColor(TColor c) {
    if (c == fontColor_)
        return;
    fontColor_ = c;
    update();
}

void FlatButton::setShadowOffset(QPoint offset) {
    if (offset == shadowOffset_)
        return;
    shadowOffset_ = offset;
    update();
}

void FlatButton::setFramed(bool on) {
    if (on == framed_)
        return;
    framed_ = on;
    update();
}

// Both dragging and releasing come through here, and the early return spares a repaint for every
// mouse move that changes nothing.
void FlatButton::setDown(bool on) {
    if (on == down_)
        return;
    down_ = on;
    update();
}

QRect FlatButton::captionRect() const {
    const QFontMetrics m(font());
    const QSize text(m.horizontalAdvance(text_), m.height());
    // Centred by the laid-out extent, which may be a pixel wider than the advance.
    const QSize extent = m.size(Qt::TextSingleLine, text_);
    // A button 80 wide with an extent of 41 and an advance of 40 starts its caption at x = 19 and
    // makes the rectangle 40 wide. A caption wider than the button gets a negative x and sticks
    // out on both sides.
    QRect r(QPoint((width() - extent.width()) / 2, (height() - extent.height()) / 2), text);
    if (framed_ && down_)
        r.translate(1, 1);
    return r;
}

QSize FlatButton::sizeHint() const {
    const QFontMetrics m(font());
    // As the caption is centred, this leaves about four pixels on either side and two above and
    // below.
    return {m.horizontalAdvance(text_) + 8, m.height() + 4};
}

void FlatButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (framed_ && (down_ || hovered_)) {
        const QColor light(255, 255, 255), dark(128, 128, 128);
        // Light from the top left makes the button look raised; swapping the two colours makes it
        // look sunken.
        const QColor topLeft = down_ ? dark : light, bottomRight = down_ ? light : dark;
        p.setPen(topLeft);
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(bottomRight);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
    p.setFont(font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    // The copy stays put while a framed caption sinks onto it.
    QRect copy = captionRect();
    // Takes back the shift captionRect() has already added. With the default offset of (1, 1) the
    // pressed caption then lands exactly on its copy and hides it.
    if (framed_ && down_)
        copy.translate(-1, -1);
    p.setPen(toQColor(shadowColor()));
    // Drawn before the caption, which must lie on top where the two overlap.
    p.drawText(copy.translated(shadowOffset_), flags, text_);
    p.setPen(toQColor(fontColor_));
    p.drawText(captionRect(), flags, text_);
}

void FlatButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        // Remembers that the left button went down here, while down_ also depends on where the
        // pointer is.
        pressed_ = true;
        setDown(true);
    }
    FrameworkControl::mousePressEvent(event);
}

void FlatButton::mouseMoveEvent(QMouseEvent *event) {
    // Dragging off the button raises it and dragging back lowers it again, as long as the left
    // button is held.
    if (pressed_)
        setDown(rect().contains(event->position().toPoint()));
    FrameworkControl::mouseMoveEvent(event);
}

void FlatButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        // Cleared before the base class sees the release, so whatever it sets off finds the button
        // up.
        pressed_ = false;
        setDown(false);
    }
    FrameworkControl::mouseReleaseEvent(event);
}

void FlatButton::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    FrameworkControl::enterEvent(event);
}

void FlatButton::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    FrameworkControl::leaveEvent(event);
}

FlatButton *makeFlatButton(QWidget *parent, const QString &name, const QString &caption,
                           QRect bounds, TColor fontColor, QPoint shadowOffset,
                           const QString &description) {
    // Owned by the parent when there is one. The button stays unframed unless the caller turns the
    // frame on.
    auto *button = new FlatButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setGeometry(bounds);
    button->setFontColor(fontColor);
    button->setShadowOffset(shadowOffset);
    button->setAccessibleDescription(description);
    return button;
}

} // namespace dravik
