#pragma once
#include <QChar>
#include <QString>

namespace dravik {

// Slot n (1..24) stands for the n-th letter of this table.
inline constexpr char DriveLetters[] = "CDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr int DriveSlotCount = 24;

inline char driveLetter(int slot) { return DriveLetters[slot - 1]; }

// Row controls are named prefix + slot in decimal ("LSize_3").
inline QString rowName(const char *prefix, int slot) {
    return QString::fromLatin1(prefix) + QString::number(slot);
}

} // namespace dravik
