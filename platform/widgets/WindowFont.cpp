#include "platform/widgets/WindowFont.h"

namespace dravik {

QFont windowFont(bool bold) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

} // namespace dravik
