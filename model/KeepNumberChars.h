#pragma once
#include <QString>
#include <optional>

namespace dravik {

// The characters of s that are '-', '.' or a digit, in their order.
QString KeepNumberChars(const QString &s);

// The slot number carried by a row control's name ("Label_Edit_7" -> 7); nullopt when the
// kept characters are not a whole number.
std::optional<int> slotFromName(const QString &objectName);

} // namespace dravik
