/*
 * Stores what a panel shows and paints it from those stored values. The colour, caption,
 * alignment, font colour and bevel setters return early when nothing changes, otherwise they keep
 * the value and ask for a repaint. Colour and caption also feed the accessible name, so their
 * setters refresh it as well. Painting goes from back to front: fill, bevel, caption.
 */
#include "platform/widgets/Panel.h"

#include "platform/widgets/ColourNames.h"

#include <QPainter>

namespace dravik {

namespace {
// The framework's button-face shading for a lowered bevel.
constexpr TColor BevelShadow = rgbColor(128, 128, 128);
constexpr TColor BevelHighlight = rgbColor(255, 255, 255);
} // namespace

Panel::Panel(QWidget *parent) : FrameworkControl(parent) {}

void Panel::setColor(TColor c) {
    if (c == color_)
        return;
    color_ = c;
    updateSpokenName();
    update();
}

void Panel::setCaption(const QString &text) {
    if (text == caption_)
        return;
    caption_ = text;
    updateSpokenName();
    update();
}

void Panel::setAlignment(Alignment a) {
    if (a == alignment_)
        return;
    alignment_ = a;
    update();
}

void Panel::setFontColor(TColor c) {
    if (c == fontColor_)
        return;
    fontColor_ = c;
    update();
}

void Panel::setBold(bool on) {
    QFont f = font();
    f.setBold(on);
    setFont(f);
    update();
}

void Panel::setBevel(Bevel b) {
    if (b == bevel_)
        return;
    bevel_ = b;
    update();
}

// Takes effect at once, without waiting for the next caption or colour change. An empty what stops
// later updates but leaves the name last set in place.
void Panel::setSpokenName(const QString &what, Says says) {
    spokenWhat_ = what;
    says_ = says;
    updateSpokenName();
}

void Panel::updateSpokenName() {
    if (spokenWhat_.isEmpty())
        return;
    const QString state = says_ == Says::Colour ? spokenColour(color_) : caption_;
    const QString name = state.isEmpty() ? spokenWhat_ : spokenWhat_ + QStringLiteral(": ") + state;
    if (name != accessibleName())
        setAccessibleName(name);
}

void Panel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QRect r = rect();
    p.fillRect(r, toQColor(color_));
    if (bevel_ == Bevel::LoweredInner && r.width() > 1 && r.height() > 1) {
        p.setPen(toQColor(BevelShadow));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        // Drawn after the shadow, so the corners both colours share, bottom left and top right,
        // end up in the highlight.
        p.setPen(toQColor(BevelHighlight));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        // The caption is laid out inside the bevel: a 100 by 20 panel leaves it 98 by 18.
        r.adjust(1, 1, -1, -1);
    }
    if (caption_.isEmpty())
        return;
    Qt::Alignment h = Qt::AlignHCenter;
    if (alignment_ == Alignment::Left)
        h = Qt::AlignLeft;
    else if (alignment_ == Alignment::Right)
        h = Qt::AlignRight;
    p.setPen(toQColor(fontColor_));
    p.setFont(font());
    p.drawText(r, int(h | Qt::AlignVCenter | Qt::TextSingleLine), caption_);
}

} // namespace dravik
