#include "platform/widgets/WindowFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <optional>

namespace dravik {

namespace {

QStringList &families() {
    static QStringList list = defaultWindowFontFamilies();
    return list;
}

// Resolved once: the font database does not change while the program runs.
std::optional<QString> &chosen() {
    static std::optional<QString> family;
    return family;
}

} // namespace

QStringList defaultWindowFontFamilies() {
    return {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans"),
            QStringLiteral("Nimbus Sans")};
}

void setWindowFontFamilies(const QStringList &list) {
    families() = list.isEmpty() ? defaultWindowFontFamilies() : list;
    chosen().reset();
}

QString windowFontFamily() {
    if (!chosen()) {
        // Asked by name: a QFont of a missing family would silently become another one.
        chosen() = QString();
        for (const QString &family : families())
            if (QFontDatabase::hasFamily(family)) {
                chosen() = family;
                break;
            }
    }
    return *chosen();
}

QFont windowFont(bool bold) {
    const QString family = windowFontFamily();
    QFont font(family.isEmpty() ? QStringLiteral("Sans Serif") : family);
    font.setStyleHint(QFont::SansSerif, QFont::NoAntialias);
    font.setPixelSize(11);
    font.setBold(bold);
    return font;
}

int inkRight(const QFont &font, const QString &text) {
    if (text.isEmpty())
        return 0;
    // Drawn as a label draws it: the font's metrics round a pixel either way.
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + metrics.maxWidth() + 2, metrics.height(),
                 QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.end();
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) != 0)
                return x + 1;
    return 0;
}

QFont fittedToWidth(const QFont &font, const QString &text, int width) {
    // Closer by a twentieth of a pixel at a time, up to 0.4: tighter would be hard to read.
    // A text that does not fit even so shows as much of itself as it can.
    QFont fitted = font;
    for (int step = 1; step <= 8 && inkRight(fitted, text) > width; ++step)
        fitted.setLetterSpacing(QFont::AbsoluteSpacing, -0.05 * step);
    return fitted;
}

} // namespace dravik
