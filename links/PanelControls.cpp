/*
 * Paints the link panels' shapes and flat buttons and pairs each button with a shadow label.
 * Setters and hover events only record state and ask for a repaint; the paint handlers read it
 * back. captionRect is the one place that works out the caption's position, used both to draw it
 * and to place the shadow.
 */
#include "links/PanelControls.h"

#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/WindowFont.h"

#include <QKeyEvent>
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
    // Half of corner is passed because Qt takes radii: a 100 by 40 shape gives corner 10 and radii
    // of 5. The rectangle is one pixel short each way, since the pen's right and bottom lines
    // would otherwise fall outside the widget.
    p.setBrush(toQColor(brush_));
    // The framework rounds the corners by a quarter of the shorter side.
    const qreal corner = std::min(width(), height()) / 4.0;
    p.drawRoundedRect(QRectF(0, 0, width() - 1, height() - 1), corner / 2, corner / 2);
}

FlatButton::FlatButton(QWidget *parent) : QAbstractButton(parent) {
    setFont(windowFont(true));
    // Tab reaches the button but a click doesn't focus it, so no focus frame stays behind after a
    // mouse press.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void FlatButton::setFontColor(TColor c) {
    if (c == fontColor_)
        return;
    fontColor_ = c;
    update();
}

QRect FlatButton::captionRect() const {
    const QFontMetrics m(font());
    const QSize text(m.horizontalAdvance(this->text()), m.height());
    QRect r(QPoint((width() - text.width()) / 2, (height() - text.height()) / 2), text);
    // The pressed caption moves by the same one pixel as the shadow's offset.
    if (isDown())
        r.translate(1, 1);
    return r;
}

QSize FlatButton::sizeHint() const {
    const QFontMetrics m(font());
    return {m.horizontalAdvance(text()) + 8, m.height() + 4};
}

void FlatButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (isDown() || hovered_ || hasFocus()) {
        // Raised while pointed at, lowered while pressed.
        const QColor light(255, 255, 255), dark(128, 128, 128);
        const QColor topLeft = isDown() ? dark : light, bottomRight = isDown() ? light : dark;
        p.setPen(topLeft);
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        // Drawn second, so the bottom and right lines own the two corner pixels they share with
        // the first pair.
        p.setPen(bottomRight);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    }
    p.setPen(toQColor(fontColor_));
    p.setFont(font());
    p.drawText(captionRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
}

void FlatButton::keyPressEvent(QKeyEvent *event) {
    // Space is handled by the base class. animateClick shows the button down for a moment and
    // emits clicked on release, so the click arrives after this handler returns.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void FlatButton::enterEvent(QEnterEvent *event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FlatButton::leaveEvent(QEvent *event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

FlatButton *makeShadowedButton(QWidget *parent, const char *buttonName, const char *shadowName,
                               const QString &caption, QRect bounds, TColor fontColor,
                               const QString &description) {
    auto *shadow = new FrameworkLabel(parent);
    shadow->setObjectName(QString::fromLatin1(shadowName));
    shadow->setFont(windowFont(true));
    shadow->setFontColor(toQColor(clNavy));
    shadow->setText(caption);
    shadow->adjustBounds();

    auto *button = new FlatButton(parent);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setText(caption);
    button->setGeometry(bounds);
    button->setFontColor(fontColor);
    button->setAccessibleName(caption);
    button->setAccessibleDescription(description);
    // The shadow follows the caption as this font places it, one pixel right and down.
    shadow->move(bounds.topLeft() + button->captionRect().topLeft() + QPoint(1, 1));
    return button;
}

} // namespace dravik
