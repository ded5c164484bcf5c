/*
 * Holds untranslated source strings as compile-time constants, to be translated when one is shown.
 */
#pragma once
// The tip line's ten texts.
#include <QtGlobal>
#include <array>

namespace dravik {

// QT_TRANSLATE_NOOP only marks text for extraction, so lookup needs context "window" and the exact
// spelling as key. Keep the size in step: an eleventh entry won't compile, while nine would leave
// a null pointer last.
inline constexpr std::array<const char *, 10> Tips = {
    QT_TRANSLATE_NOOP("window", "DblClick at image to Open Drive"),
    QT_TRANSLATE_NOOP("window", "DblClick at CD to Open CDROM"),
    QT_TRANSLATE_NOOP("window", "Ctrl+DblClick at CD to Close CDROM"),
    QT_TRANSLATE_NOOP("window", "Hold Mouse to view info about drive"),
    QT_TRANSLATE_NOOP("window", "On Setup you can change color set"),
    QT_TRANSLATE_NOOP("window", "On Setup you can change period update"),
    QT_TRANSLATE_NOOP("window", "On Top - always will showing on front"),
    QT_TRANSLATE_NOOP("window", "Program can showing with 50% transparented"),
    QT_TRANSLATE_NOOP("window", "Top Right - send programm to right top angle"),
    QT_TRANSLATE_NOOP("window", "Bottom Right - send programm to right Bottom angle"),
};

} // namespace dravik
