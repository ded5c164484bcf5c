#pragma once
// The application's hint settings (colour and hide pause) and how a stored hint is shown.
#include <QColor>
#include <QString>

class QWidget;
class QPoint;

namespace dravik {

// Application-wide, like the framework's Application.HintColor / HintHidePause.
void setApplicationHintColor(const QColor &color);
QColor applicationHintColor();
void setApplicationHintHidePause(int milliseconds);
int applicationHintHidePause();

// Stored hints separate lines with a carriage return; the tool tip shows them as lines,
// every character literally (a volume name is no markup).
QString hintDisplayText(const QString &hint);

// Shows hint for widget at globalPos with the application's colour and pause; an empty hint
// hides any tool tip.
void showHint(QWidget *widget, const QPoint &globalPos, const QString &hint);
// The hint that widget has up, if any, takes its new text where it is (emptied: it goes).
void updateShownHint(QWidget *widget, const QString &hint);

} // namespace dravik
