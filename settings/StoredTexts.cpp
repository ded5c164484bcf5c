#include "settings/StoredTexts.h"

#include "model/DriveSlots.h"

#include <QByteArrayView>

namespace dravik {
namespace {

std::size_t indexOf(int slot) { return std::size_t(slot - 1); }
bool validSlot(int slot) { return slot >= 1 && slot <= DriveSlotCount; }

} // namespace

QString StoredTexts::readLabel(int slot, const std::string &bytes) {
    QString text = QString::fromStdString(bytes);
    // Valid UTF-8 comes back from the text as it was: only other bytes need keeping (a label
    // may be megabytes long).
    if (validSlot(slot))
        labels_[indexOf(slot)] = QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8()
                                     ? Read{}
                                     : Read{text, bytes, true};
    return text;
}

std::string StoredTexts::labelToStore(int slot, const QString &label) const {
    if (validSlot(slot) && labels_[indexOf(slot)].kept && labels_[indexOf(slot)].text == label)
        return labels_[indexOf(slot)].bytes;
    return label.toStdString();
}

void StoredTexts::clear() { labels_ = {}; }

} // namespace dravik
