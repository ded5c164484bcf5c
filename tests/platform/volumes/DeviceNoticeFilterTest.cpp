// The kernel-side filter of the device watch: notices of virtual devices (loop, ram, dm) never
// wake the program; those of real devices, optical drives among them, all come through. Run
// on a datagram socket pair, which takes the same socket filters as the kernel's notices.
#include "platform/volumes/ChangeWatch.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace dravik::volumes {
namespace {

struct Notice {
    const char *devpath; // ACTION@DEVPATH
    bool comes;
};

TEST(DeviceNoticeFilter, VirtualDevicesAreDroppedRealOnesCome) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, sv), 0);
    ChangeWatch::dropVirtualDeviceNotices(sv[1]);
    const Notice notices[] = {
        {"change@/devices/virtual/block/loop14", false},
        {"add@/devices/virtual/block/loop0", false},
        {"remove@/devices/virtual/block/ram1", false},
        {"move@/devices/virtual/block/dm-0", false},
        {"offline@/devices/virtual/block/md0", false},
        {"change@/devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/block/sr0", true},
        {"add@/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/block/sdb", true},
        {"remove@/devices/platform/vhci_hcd.0/usb3/block/sdc", true},
        {"bind@/devices/virtualbox/block/sdd", true}, // only "/devices/virtual/" itself
        {"change@/devices/virtual/net/lo", false},
        {"add@/devices/virtual", true}, // not a path below it
    };
    for (const Notice &n : notices) {
        const std::string message = std::string(n.devpath) + '\0' + "SUBSYSTEM=block" + '\0';
        ASSERT_EQ(::send(sv[0], message.data(), message.size(), 0), ssize_t(message.size()));
        char buf[512];
        const ssize_t got = ::recv(sv[1], buf, sizeof buf, MSG_DONTWAIT);
        EXPECT_EQ(got > 0, n.comes) << n.devpath;
    }
    ::close(sv[0]);
    ::close(sv[1]);
}

} // namespace
} // namespace dravik::volumes
