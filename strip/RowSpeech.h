#pragma once
// What a screen reader says of a present drive: one line a person would say ("C: System,
// 79.1 GB free of 252 GB, 31 % used") and a description with the exact figures, after the
// low-space level where the drive is at one.
#include "alerts/AlertLevels.h"
#include "strip/SizeText.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace dravik {

struct RowSpeechSource {
    char letter = 0;
    QString label;    // as the row shows it
    QString freeText; // the row's size text, in the row's unit
    int sizeUnit = 0;
    std::int64_t freeBytes = 0;
    std::int64_t freeForRootBytes = 0; // free with root's reserve
    std::int64_t totalBytes = 0;
    QString typeWord;        // HDD, RAM Disk, ... (empty where not known)
    QString fileSystem;      // ext4, tmpfs, ...
    QStringList mountPoints; // every place the drive is mounted
    NumberSeparators separators;
    alerts::AlertLevel level = alerts::AlertLevel::None; // the low-space level the row is at
};

struct RowSpeech {
    QString name;
    QString description;
};

RowSpeech makeRowSpeech(const RowSpeechSource &source);

} // namespace dravik
