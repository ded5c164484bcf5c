#pragma once
// Labels read from the store, with the bytes they were read from. A Qt string cannot hold
// bytes that are not UTF-8 (they become U+FFFD), yet a label may be stored in another
// encoding: a label the user did not change is written back byte for byte, and only one the
// user changed is written as UTF-8. (Favourites are held as their bytes from the start.)
#include "model/DriveSlots.h"

#include <QString>

#include <array>
#include <string>

namespace dravik {

class StoredTexts {
public:
    // Decodes a label of a drive (slot 1..24) and remembers its bytes.
    QString readLabel(int slot, const std::string &bytes);

    // The bytes to store: those the text was read from if it is still what they read as,
    // else its UTF-8.
    std::string labelToStore(int slot, const QString &label) const;

    void clear();

private:
    struct Read {
        QString text;
        std::string bytes;
        bool kept = false; // bytes that are not what text gives as UTF-8
    };
    std::array<Read, DriveSlotCount> labels_;
};

} // namespace dravik
