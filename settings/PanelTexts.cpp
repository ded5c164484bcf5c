#include "settings/PanelTexts.h"

#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/WindowFont.h"

namespace dravik {

namespace {

FrameworkLabel *makeText(QWidget *parent, const QString &name, const QString &text, QPoint at,
                         TColor color) {
    auto *label = new FrameworkLabel(parent);
    label->setObjectName(name);
    label->setFont(windowFont(true));
    label->setFontColor(toQColor(color));
    label->move(at);
    label->setText(text);
    label->adjustBounds();
    return label;
}

} // namespace

void ShadowedText::setText(const QString &text) const {
    front->setText(text);
    shadow->setText(front->text());
}

ShadowedText addShadowedText(QWidget *parent, const QString &name, const QString &text, QPoint at,
                             TColor front, TColor shadow, QPoint shadowOffset) {
    // The copy first, so the front copy lies above it.
    ShadowedText t;
    t.shadow = makeText(parent, name + QStringLiteral("Shadow"), text, at + shadowOffset, shadow);
    // Screen readers read the text once.
    t.shadow->setSpoken(FrameworkControl::Spoken::Hidden);
    t.front = makeText(parent, name, text, at, front);
    return t;
}

ShadowedText addShadowedValue(QWidget *parent, const QString &name, const QString &text, QPoint at,
                              int width, TColor front) {
    ShadowedText t = addShadowedText(parent, name, text, at, front);
    // Anchored at the right edge of the design's width; a longer local date grows leftwards
    // instead of being cut.
    for (FrameworkLabel *label : t) {
        label->setAlignment(Qt::AlignRight);
        label->setGeometry(label->x(), label->y(), width, label->height());
        label->adjustBounds();
    }
    return t;
}

} // namespace dravik
