#pragma once
// Plain reads and writes for the alerts' own state files (the history and the notices' memory).
#include <QByteArray>
#include <cstddef>
#include <limits>
#include <string>

namespace dravik::alerts {

// Writes all of bytes to fd, again after an interruption; false with errno set otherwise (a
// write that takes nothing counts as a full disk).
bool writeAll(int fd, const QByteArray &bytes);

// Appends what fd holds to bytes until its end, or until more than most bytes are in (the
// caller then sees a file too long); again after an interruption; false with errno set.
bool readAll(int fd, QByteArray &bytes, std::size_t most = std::numeric_limits<std::size_t>::max());

// What errno says, in words.
std::string errorText(int error);

} // namespace dravik::alerts
