/*
 * Strips a control's name down to its number characters and parses the rest as an int.
 */
#include "model/KeepNumberChars.h"

namespace dravik {

QString KeepNumberChars(const QString &s) {
    QString kept;
    kept.reserve(s.size());
    for (QChar c : s)
        if (c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'))
            kept.append(c);
    return kept;
}

std::optional<int> slotFromName(const QString &objectName) {
    bool ok = false;
    // Separate digits join, so "A1_B2" gives 12; no digits or overflow fails.
    const int n = KeepNumberChars(objectName).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

} // namespace dravik
