// dravik-door open|close DEVICE: moves the tray of the optical drive at DEVICE and ends when it
// has moved. Before opening, a mounted disc is unmounted through UDisks2 where the system bus
// offers it, as the desktop's file manager does; the drive refuses to open while in use.
// Nothing is asked of UDisks2 or of the device until DEVICE has shown itself an optical drive
// with a tray to move, and everything after that check goes to the very device it was made on.
// Exit 0 when the door moved; otherwise one line on the output says why.
#include "platform/door/helper/UDisksUnmount.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

int fail(const char *what, const char *device, int error) {
    std::printf("%s %s: %s\n", what, device, std::strerror(error));
    return 1;
}

// An open descriptor of the drive, closed at every way out.
struct Drive {
    int fd = -1;
    ~Drive() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

int main(int argc, char **argv) {
    if (argc != 3 || (std::strcmp(argv[1], "open") != 0 && std::strcmp(argv[1], "close") != 0)) {
        std::printf("usage: dravik-door open|close DEVICE\n");
        return 2;
    }
    const bool open = std::strcmp(argv[1], "open") == 0;
    const char *device = argv[2];

    // Looked at before it is opened: an optical drive is a block device, and opening a FIFO, a
    // terminal or a tape does something by itself.
    struct stat named {};
    if (::stat(device, &named) != 0)
        return fail("cannot open", device, errno);
    if (!S_ISBLK(named.st_mode)) {
        std::printf("%s is not an optical drive (not a block device)\n", device);
        return 1;
    }
    // Without O_NONBLOCK an empty drive would refuse to be opened at all.
    Drive drive;
    drive.fd = ::open(device, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (drive.fd < 0)
        return fail("cannot open", device, errno);
    // From here on only the opened device counts, never the path again: it is the one looked
    // at above, not another put in its place meanwhile.
    struct stat opened {};
    if (::fstat(drive.fd, &opened) != 0 || !S_ISBLK(opened.st_mode) ||
        opened.st_rdev != named.st_rdev) {
        std::printf("%s changed while it was opened\n", device);
        return 1;
    }
    // Only a drive the kernel knows as optical, and one that has a tray to move: the same
    // request sent to a disk would spin it down or eject it.
    const int capability = ::ioctl(drive.fd, CDROM_GET_CAPABILITY, 0);
    if (capability < 0) {
        std::printf("%s is not an optical drive (%s)\n", device, std::strerror(errno));
        return 1;
    }
    if (!(capability & (open ? CDC_OPEN_TRAY : CDC_CLOSE_TRAY))) {
        std::printf("%s cannot %s its tray\n", device, open ? "open" : "close");
        return 1;
    }

    if (open) {
        QCoreApplication app(argc, argv);
        const QString problem = dravik::door::unmountThroughUDisks(opened.st_rdev);
        if (!problem.isEmpty())
            std::printf("%s\n", problem.toLocal8Bit().constData()); // the drive may still open
    }
    if (::ioctl(drive.fd, open ? CDROMEJECT : CDROMCLOSETRAY, 0) < 0)
        return fail(open ? "cannot open the tray of" : "cannot close the tray of", device, errno);
    return 0;
}
