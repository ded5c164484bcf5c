#pragma once
// Labels and link paths read from the store, with the bytes they were read from. A Qt string
// cannot hold bytes that are not UTF-8 (they become U+FFFD), yet a label or a folder path may
// be stored in another encoding: a text the user did not change is written back byte for
// byte, and only a text the user changed is written as UTF-8.
#include "model/DriveSlots.h"

#include <QHash>
#include <QString>

#include <array>
#include <string>

namespace dravik {

class StoredTexts {
public:
    // Decodes a label or link of a drive (slot 1..24) and remembers its bytes.
    QString readLabel(int slot, const std::string &bytes);
    QString readLink(int slot, const std::string &bytes);

    // The bytes to store: those the text was read from if it is still what they read as,
    // else its UTF-8.
    std::string labelToStore(int slot, const QString &label) const;
    std::string linkToStore(int slot, const QString &path) const;

    void clear();

private:
    struct Read {
        QString text;
        std::string bytes;
        bool kept = false; // bytes that are not what text gives as UTF-8
    };
    std::array<Read, DriveSlotCount> labels_;
    // Per drive: decoded path -> bytes, for paths whose bytes are not plain UTF-8.
    std::array<QHash<QString, std::string>, DriveSlotCount> links_;
};

} // namespace dravik
