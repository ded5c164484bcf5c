#pragma once
// A style sheet that takes effect when its widget is first shown. Qt parses, polishes and
// caches a sheet for each widget that has one of its own; for the row editors and the panels'
// lists, which most sessions never show, that was a few hundred kilobytes and milliseconds
// spent at start.
#include <QString>

class QWidget;

namespace dravik {

// Sets `sheet` on `widget` now if it shows, else just before its first paint.
void setStyleSheetWhenShown(QWidget *widget, const QString &sheet);

} // namespace dravik
