#pragma once
// The Setup panel's date and time lines in the user's locale.
#include <QDate>
#include <QLocale>
#include <QTime>

namespace dravik {

// The locale's short date.
QString shortDateText(const QLocale &locale, const QDate &date);

// The locale's long time with its time-zone fields taken out (and the blanks they leave).
QString longTimeText(const QLocale &locale, const QTime &time);

// A time format without its time-zone fields; quoted text stays as it is.
QString withoutTimeZone(const QString &format);

} // namespace dravik
