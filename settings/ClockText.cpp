#include "settings/ClockText.h"

namespace dravik {

QString shortDateText(const QLocale &locale, const QDate &date) {
    return locale.toString(date, QLocale::ShortFormat);
}

QString withoutTimeZone(const QString &format) {
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    // "HH:mm:ss t" leaves a trailing blank, "t HH:mm:ss" a leading one, a zone between two
    // fields a double one.
    out.replace(QStringLiteral("  "), QStringLiteral(" "));
    return out.trimmed();
}

QString longTimeText(const QLocale &locale, const QTime &time) {
    return locale.toString(time, withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

} // namespace dravik
