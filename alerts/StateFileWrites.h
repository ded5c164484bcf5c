#pragma once
// Plain writes for the alerts' own state files (the history and the notices' memory).
#include <QByteArray>
#include <string>

namespace dravik::alerts {

// Writes all of bytes to fd, again after an interruption; false with errno set otherwise (a
// write that takes nothing counts as a full disk).
bool writeAll(int fd, const QByteArray &bytes);

// What errno says, in words.
std::string errorText(int error);

} // namespace dravik::alerts
