/*
 * Reads and writes whole byte arrays on an open descriptor, going on after interrupted calls and
 * partial transfers; on false, errno holds the reason.
 */
#include "alerts/StateFileIo.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace dravik::alerts {

bool writeAll(int fd, const QByteArray &bytes) {
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is given for the caller to report.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool readAll(int fd, QByteArray &bytes, std::size_t most) {
    char buffer[65536];
    // Stops once past `most`, so a result longer than `most` tells the caller the file was too
    // big.
    while (static_cast<std::size_t>(bytes.size()) <= most) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    return true;
}

std::string errorText(int error) { return std::strerror(error); }

} // namespace dravik::alerts
