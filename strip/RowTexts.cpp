#include "strip/RowTexts.h"

#include <QCoreApplication>

namespace dravik {

namespace {
const QLatin1Char CR('\r');
}

RowTexts makeRowTexts(const RowTextSource &source) {
    const NumberSeparators &sep = source.separators;
    const std::int64_t total = source.totalBytes;
    const std::int64_t free = source.freeBytes;
    RowTexts t;
    t.freeText = longinttostr(free, source.sizeUnit, sep);
    t.volumeName = QString::fromStdString(source.volumeName);
    // The hints always count bytes, whatever unit the row shows.
    const QString letter = QString(QLatin1Char(source.letter)) + QLatin1Char(':');
    t.sizeHint = t.volumeName + QLatin1String(" (") + letter + QLatin1String(") ") +
                 QString::fromStdString(source.fileSystemName) + CR +
                 QCoreApplication::translate("strip", "Total Size: ") +
                 longinttostr(total, 1, sep) + QCoreApplication::translate("strip", " b") + CR +
                 QCoreApplication::translate("strip", "Used Size: ") +
                 longinttostr(total - free, 1, sep) + QCoreApplication::translate("strip", " b") +
                 CR + QCoreApplication::translate("strip", "Free Size: ") +
                 longinttostr(free, 1, sep) + QCoreApplication::translate("strip", " b");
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
