#include "strip/RowTexts.h"

#include "strip/SpaceFacts.h"

#include <QCoreApplication>

namespace dravik {

namespace {

const QLatin1Char CR('\r');

} // namespace

// A control character in a path would break the hint into lines of its own: it is written
// as the mount table writes it, a backslash and three octal digits.
QString pathText(const std::string &path) {
    QString text;
    for (const QChar c : QString::fromStdString(path)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            text +=
                QLatin1Char('\\') + QStringLiteral("%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}

QStringList pathsText(const std::vector<std::string> &paths) {
    QStringList texts;
    for (const std::string &path : paths)
        texts << pathText(path);
    return texts;
}

RowTexts makeRowTexts(const RowTextSource &source) {
    const NumberSeparators &sep = source.separators;
    const SpaceFacts space =
        spaceFacts(source.freeBytes, source.freeForRootBytes, source.totalBytes);
    RowTexts t;
    t.freeText = longinttostr(source.freeBytes, source.sizeUnit, sep);
    t.volumeName = QString::fromStdString(source.volumeName);
    // The hints always count bytes, whatever unit the row shows.
    auto bytes = [&](std::int64_t count) {
        return longinttostr(count, 1, sep) + QCoreApplication::translate("strip", " b");
    };
    const QString letter = QString(QLatin1Char(source.letter)) + QLatin1Char(':');
    t.sizeHint = t.volumeName + QLatin1String(" (") + letter + QLatin1String(") ") +
                 QString::fromStdString(source.fileSystemName) + CR +
                 QCoreApplication::translate("strip", "Total Size: ") + bytes(space.totalBytes) +
                 CR + QCoreApplication::translate("strip", "Used Size: ") + bytes(space.usedBytes) +
                 CR + QCoreApplication::translate("strip", "Free Size: ") + bytes(space.freeBytes);
    // Said only where there is one, so that the lines always add up to the total.
    if (space.reservedBytes > 0)
        t.sizeHint += CR + QCoreApplication::translate("strip", "Reserved for root: ") +
                      bytes(space.reservedBytes);
    for (const std::string &place : source.mountPoints)
        t.sizeHint += CR + QCoreApplication::translate("strip", "Mounted at ") + pathText(place);
    if (space.percentUsed)
        t.sizeHint += CR + percentUsedText(*space.percentUsed);
    t.typeHint = t.volumeName + QLatin1String(" (") + letter + QLatin1String(") ");
    if (source.typeWord) {
        t.typeHint += CR + QCoreApplication::translate("strip", source.typeWord->c_str());
        if (source.remotePath) // no mapping record: two lines only
            t.typeHint += CR + QString::fromStdString(*source.remotePath);
    }
    return t;
}

const RowTexts &RowTextCache::texts(int slot, RowTextSource source) {
    std::optional<Entry> &entry = entries_.at(std::size_t(slot - 1));
    if (!entry || !(entry->source == source)) {
        RowTexts made = makeRowTexts(source);
        entry = Entry{std::move(source), std::move(made)};
    }
    return entry->texts;
}

} // namespace dravik
