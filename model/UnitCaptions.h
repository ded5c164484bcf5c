#pragma once
#include <QCoreApplication>
#include <QString>
#include <array>

namespace dravik {

// Captions of the size units, indexed by SizeUnit 1..4 (index 0 is unused). The first
// character of a caption is the unit letter shown on each row.
inline constexpr std::array<const char *, 5> UnitCaptions = {
    "", QT_TRANSLATE_NOOP("model", "byte"), QT_TRANSLATE_NOOP("model", "Kbyt"),
    QT_TRANSLATE_NOOP("model", "Mbyt"), QT_TRANSLATE_NOOP("model", "Gbyt")};

inline constexpr int FirstSizeUnit = 1;
inline constexpr int LastSizeUnit = 4;

inline constexpr bool isSizeUnit(int n) { return n >= FirstSizeUnit && n <= LastSizeUnit; }

// The caption of unit n; out-of-range units read as "byte" so no caption is ever garbage.
inline QString unitCaption(int n) {
    return QCoreApplication::translate(
        "model", UnitCaptions[std::size_t(isSizeUnit(n) ? n : FirstSizeUnit)]);
}

// Every row's unit letter: the first character of the unit button's caption.
inline QString unitLetter(int n) { return unitCaption(n).left(1); }

} // namespace dravik
