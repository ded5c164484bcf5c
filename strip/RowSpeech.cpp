#include "strip/RowSpeech.h"

#include <QCoreApplication>
#include <cmath>

namespace dravik {

namespace {

// The unit as it is said, not as the narrow unit letter shows it.
QString unitWord(int sizeUnit) {
    switch (sizeUnit) {
    case 2:
        return QCoreApplication::translate("RowSpeech", "KB");
    case 3:
        return QCoreApplication::translate("RowSpeech", "MB");
    case 4:
        return QCoreApplication::translate("RowSpeech", "GB");
    default:
        return QCoreApplication::translate("RowSpeech", "bytes");
    }
}

} // namespace

int percentUsed(std::int64_t freeBytes, std::int64_t totalBytes) {
    if (totalBytes <= 0)
        return 0;
    const long double used = static_cast<long double>(totalBytes - freeBytes);
    return static_cast<int>(std::lround(100.0L * used / static_cast<long double>(totalBytes)));
}

RowSpeech makeRowSpeech(const RowSpeechSource &s) {
    const QString letter = QString(QLatin1Char(s.letter)) + QLatin1Char(':');
    const QString who = s.label.trimmed().isEmpty() ? letter : letter + QLatin1Char(' ') + s.label;
    const QString unit = unitWord(s.sizeUnit);
    RowSpeech speech;
    speech.name =
        QCoreApplication::translate("RowSpeech", "%1, %2 %3 free of %4 %3, %5 % used")
            .arg(who, s.freeText, unit, longinttostr(s.totalBytes, s.sizeUnit, s.separators),
                 QString::number(percentUsed(s.freeBytes, s.totalBytes)));

    QStringList parts;
    if (!s.typeWord.isEmpty())
        parts << s.typeWord;
    if (!s.fileSystem.isEmpty())
        parts << QCoreApplication::translate("RowSpeech", "%1 file system").arg(s.fileSystem);
    if (!s.mountPoint.isEmpty())
        parts << QCoreApplication::translate("RowSpeech", "mounted at %1").arg(s.mountPoint);
    parts << QCoreApplication::translate("RowSpeech", "%1 bytes free of %2 bytes")
                 .arg(longinttostr(s.freeBytes, 1, s.separators),
                      longinttostr(s.totalBytes, 1, s.separators));
    speech.description = parts.join(QStringLiteral(", "));
    return speech;
}

} // namespace dravik
