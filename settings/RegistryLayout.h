#pragma once
// Where and under which names the settings live in the store. These names, the value texts
// and the string type are the stored format: keep them as they are.
#include "model/DriveSlots.h"
#include "platform/registry/KeyNames.h"

#include <string>

namespace dravik::layout {

// Written with doubled separators, as stores written by earlier versions hold it; the store
// reads a run of backslashes as one separator, so both spellings name the same key.
inline const std::string MainKey = "Software\\\\Olmesta Corporation\\\\Dravik";

// The subkey of one drive: the main key, a separator and the drive's letter.
inline std::string driveKey(int slot) { return MainKey + "\\\\" + driveLetter(slot); }

inline constexpr const char *Color1 = "Color1"; // free-space colour
inline constexpr const char *Color2 = "Color2"; // used-space colour
inline constexpr const char *Color3 = "Color3"; // digits colour
inline constexpr const char *Color4 = "Color4"; // border colour
inline constexpr const char *Color5 = "Color5"; // label colour
inline constexpr const char *LabelType = "LabelType";
inline constexpr const char *TypeFormat = "TypeFormat";
inline constexpr const char *ShowType = "ShowType";
inline constexpr const char *ShowSize = "ShowSize";
inline constexpr const char *UpdateTime = "UpdateTime";
inline constexpr const char *Trans = "Trans";
inline constexpr const char *Direction = "Direction";

inline constexpr const char *Label = "Label";
// A value of a drive's subkey is a link when its name contains this. The store's value names
// are case-insensitive, so the test is too: a "LINK1" is the value "Link1" is written into,
// and what is written there must be read back.
inline constexpr const char *LinkMark = "Link";

inline bool isLinkValueName(const std::string &name) {
    static const std::string mark = registry::foldCase(LinkMark);
    return registry::foldCase(name).find(mark) != std::string::npos;
}

} // namespace dravik::layout
