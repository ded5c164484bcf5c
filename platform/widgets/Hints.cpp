#include "platform/widgets/Hints.h"

#include <QDeadlineTimer>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QToolTip>

#include <algorithm>

namespace dravik {

namespace {
QColor hintColor(0xff, 0xff, 0xe1); // the framework's default, until the program sets one
int hintHidePause = 2500;
bool paletteApplied = false;
// The hint up now, as showHint put it there, and when it goes.
QPointer<QWidget> shownFor;
QPoint shownAt;
QString shownText;
QDeadlineTimer shownUntil;

void applyPalette() {
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, hintColor);
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Window, hintColor);
    palette.setColor(QPalette::WindowText, Qt::black);
    QToolTip::setPalette(palette);
    paletteApplied = true;
}
} // namespace

void setApplicationHintColor(const QColor &color) {
    // The scan sets it on every refresh: only a real change touches the tool tip palette.
    if (color == hintColor && paletteApplied)
        return;
    hintColor = color;
    applyPalette();
}

QColor applicationHintColor() { return hintColor; }

void setApplicationHintHidePause(int milliseconds) { hintHidePause = milliseconds; }

int applicationHintHidePause() { return hintHidePause; }

QString hintDisplayText(const QString &hint) {
    QString html = hint.toHtmlEscaped();
    html.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return QLatin1String("<p style='white-space:pre'>") + html + QLatin1String("</p>");
}

void showHint(QWidget *widget, const QPoint &globalPos, const QString &hint) {
    if (hint.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    if (!paletteApplied)
        applyPalette();
    shownFor = widget;
    shownAt = globalPos;
    shownText = hintDisplayText(hint);
    shownUntil = QDeadlineTimer(hintHidePause);
    QToolTip::showText(globalPos, shownText, widget, {}, hintHidePause);
}

void updateShownHint(QWidget *widget, const QString &hint) {
    // Still ours: Qt hides a tip on its own, and other widgets show tips of their own.
    if (!widget || shownFor != widget || !QToolTip::isVisible() || QToolTip::text() != shownText)
        return;
    if (hint.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // It goes when it would have gone: a drive whose bytes move at every reading would
    // otherwise keep its hint up for good.
    shownText = hintDisplayText(hint);
    QToolTip::showText(shownAt, shownText, widget, {},
                       int(std::max<qint64>(1, shownUntil.remainingTime())));
}

} // namespace dravik
