#pragma once
// The texts a scanned row shows (its free size, its volume name and its hints), made anew
// only when what they are made from changed: an unchanged drive costs the scan a comparison,
// not the number formatting.
#include "model/DriveSlots.h"
#include "strip/SizeText.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravik {

// What a row's texts are made from.
struct RowTextSource {
    char letter = 0;
    std::int64_t freeBytes = 0;
    std::int64_t freeForRootBytes = 0; // free with root's reserve
    std::int64_t totalBytes = 0;
    int sizeUnit = 0;
    NumberSeparators separators;
    std::string volumeName;
    std::string fileSystemName;
    // The drive type's word when the scan asked for the type (a full scan), and the share of
    // a remote drive.
    std::optional<std::string> typeWord;
    std::optional<std::string> remotePath;
    std::vector<std::string> mountPoints; // every place the drive is mounted
    bool operator==(const RowTextSource &) const = default;
};

struct RowTexts {
    QString freeText;   // in the row's unit
    QString volumeName; // as the label shows it
    QString sizeHint;   // the byte counts, where it is mounted, the share used
    QString typeHint;   // name and letter, then the type's word and the share when asked
};

// A path as one line: a control character in it is written as the mount table writes it, a
// backslash and three octal digits, so it cannot break a hint into lines of its own.
QString pathText(const std::string &path);
QStringList pathsText(const std::vector<std::string> &paths);

RowTexts makeRowTexts(const RowTextSource &source);

// The last texts of each slot, kept while their source stays the same.
class RowTextCache {
public:
    const RowTexts &texts(int slot, RowTextSource source);

private:
    struct Entry {
        RowTextSource source;
        RowTexts texts;
    };
    std::array<std::optional<Entry>, DriveSlotCount> entries_;
};

} // namespace dravik
