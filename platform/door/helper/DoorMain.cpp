// dravik-door open|close DEVICE: moves the tray of the optical drive at DEVICE and ends when it
// has moved. Before opening, a mounted disc is unmounted through UDisks2 where the system bus
// offers it, as the desktop's file manager does; the drive refuses to open while in use.
// Exit 0 when the door moved; otherwise one line on the output says why.
#include "platform/door/helper/UDisksUnmount.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int fail(const char *what, const char *device, int error) {
    std::printf("%s %s: %s\n", what, device, std::strerror(error));
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3 || (std::strcmp(argv[1], "open") != 0 && std::strcmp(argv[1], "close") != 0)) {
        std::printf("usage: dravik-door open|close DEVICE\n");
        return 2;
    }
    const bool open = std::strcmp(argv[1], "open") == 0;
    const char *device = argv[2];

    if (open) {
        QCoreApplication app(argc, argv);
        const QString problem = dravik::door::unmountThroughUDisks(QString::fromLocal8Bit(device));
        if (!problem.isEmpty())
            std::printf("%s\n", problem.toLocal8Bit().constData()); // the drive may still open
    }

    // Without O_NONBLOCK an empty drive would refuse to be opened at all.
    const int fd = ::open(device, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail("cannot open", device, errno);
    // Only a drive the kernel knows as optical, and one that has a tray to move: the same
    // request sent to a disk would spin it down or eject it.
    const int capability = ::ioctl(fd, CDROM_GET_CAPABILITY, 0);
    if (capability < 0) {
        const int error = errno;
        ::close(fd);
        std::printf("%s is not an optical drive (%s)\n", device, std::strerror(error));
        return 1;
    }
    if (!(capability & (open ? CDC_OPEN_TRAY : CDC_CLOSE_TRAY))) {
        ::close(fd);
        std::printf("%s cannot %s its tray\n", device, open ? "open" : "close");
        return 1;
    }
    const int moved = ::ioctl(fd, open ? CDROMEJECT : CDROMCLOSETRAY, 0);
    const int error = errno;
    ::close(fd);
    if (moved < 0)
        return fail(open ? "cannot open the tray of" : "cannot close the tray of", device, error);
    return 0;
}
