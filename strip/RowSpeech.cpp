#include "strip/RowSpeech.h"

#include "strip/SpaceFacts.h"

#include <QCoreApplication>

namespace dravik {

namespace {

// The unit as it is said, not as the narrow unit letter shows it.
QString unitWord(int sizeUnit) {
    switch (sizeUnit) {
    case 2:
        return QCoreApplication::translate("strip", "KB");
    case 3:
        return QCoreApplication::translate("strip", "MB");
    case 4:
        return QCoreApplication::translate("strip", "GB");
    default:
        return QCoreApplication::translate("strip", "bytes");
    }
}

} // namespace

RowSpeech makeRowSpeech(const RowSpeechSource &s) {
    const SpaceFacts space = spaceFacts(s.freeBytes, s.freeForRootBytes, s.totalBytes);
    const QString letter = QString(QLatin1Char(s.letter)) + QLatin1Char(':');
    // A label may be megabytes long; what a person can listen to is its beginning.
    constexpr qsizetype SpokenLabel = 200;
    const QString label =
        s.label.size() > SpokenLabel ? s.label.left(SpokenLabel) + QChar(0x2026) : s.label;
    const QString who = label.trimmed().isEmpty() ? letter : letter + QLatin1Char(' ') + label;
    const QString unit = unitWord(s.sizeUnit);
    RowSpeech speech;
    // The percent as the hint gives it, so that both say the same.
    speech.name =
        QCoreApplication::translate("strip", "%1, %2 %3 free of %4 %3, %5 % used")
            .arg(who, s.freeText, unit, longinttostr(s.totalBytes, s.sizeUnit, s.separators),
                 QString::number(space.percentUsed.value_or(0)));

    auto bytes = [&](std::int64_t count) { return longinttostr(count, 1, s.separators); };
    QStringList parts;
    // What matters most when it holds: said before the rest.
    if (s.level != alerts::AlertLevel::None)
        parts << alerts::levelWords(s.level);
    if (!s.typeWord.isEmpty())
        parts << s.typeWord;
    if (!s.fileSystem.isEmpty())
        parts << QCoreApplication::translate("strip", "%1 file system").arg(s.fileSystem);
    if (!s.mountPoints.isEmpty())
        parts << QCoreApplication::translate("strip", "mounted at %1")
                     .arg(s.mountPoints.join(QCoreApplication::translate("strip", " and ")));
    parts << QCoreApplication::translate("strip", "%1 bytes free of %2 bytes")
                 .arg(bytes(space.freeBytes), bytes(space.totalBytes));
    parts << QCoreApplication::translate("strip", "%1 bytes used").arg(bytes(space.usedBytes));
    if (space.reservedBytes > 0)
        parts << QCoreApplication::translate("strip", "%1 bytes reserved for root")
                     .arg(bytes(space.reservedBytes));
    speech.description = parts.join(QStringLiteral(", "));
    return speech;
}

} // namespace dravik
