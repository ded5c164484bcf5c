#include "platform/volumes/ChangeWatch.h"

#include <libmount/libmount.h>
#include <libudev.h>
#include <linux/filter.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace dravik::volumes {

ChangeWatch::ChangeWatch(bool watchMounts, bool watchDevices) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0)
        return;
    if (watchMounts)
        this->watchMounts();
    if (watchDevices)
        this->watchDevices();
    if (!mounts_ && !devices_) {
        ::close(epoll_);
        epoll_ = -1;
    }
}

ChangeWatch::~ChangeWatch() {
    if (devices_)
        udev_monitor_unref(devices_);
    if (udev_)
        udev_unref(udev_);
    if (mounts_)
        mnt_unref_monitor(mounts_);
    if (epoll_ >= 0)
        ::close(epoll_);
}

int ChangeWatch::add(int fd) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) == 0 ? fd : -1;
}

void ChangeWatch::readyNow(bool &mounts, bool &devices) const {
    mounts = mounts_ != nullptr;
    devices = devices_ != nullptr;
    if (epoll_ < 0 || (mounts && mountsFd_ < 0) || (devices && devicesFd_ < 0))
        return;
    epoll_event ready[2];
    const int n = ::epoll_wait(epoll_, ready, 2, 0);
    if (n < 0)
        return;
    mounts = devices = false;
    for (int i = 0; i < n; ++i) {
        mounts = mounts || ready[i].data.fd == mountsFd_;
        devices = devices || ready[i].data.fd == devicesFd_;
    }
}

void ChangeWatch::watchMounts() {
    // utab holds the options given to mount(8) (x-gvfs-hide); it is written just after the
    // mount itself, so a change there must be seen too. Where it cannot be watched (no /run),
    // the kernel's table alone is.
    for (const bool withUtab : {true, false}) {
        libmnt_monitor *monitor = mnt_new_monitor();
        if (!monitor)
            return;
        int fd = -1;
        if (mnt_monitor_enable_kernel(monitor, 1) == 0 &&
            (!withUtab || mnt_monitor_enable_userspace(monitor, 1, nullptr) == 0))
            fd = mnt_monitor_get_fd(monitor);
        if (fd >= 0) {
            mounts_ = monitor;
            mountsFd_ = add(fd);
            return;
        }
        mnt_unref_monitor(monitor);
    }
}

// Keeps the kernel from waking us for virtual devices (loop, ram, device-mapper, md, nbd):
// none is an optical drive, and a file system on one shows in the mount table. A machine
// that attaches images all day (snaps, containers, builds) would otherwise wake the window
// for each. A notice reads "ACTION@DEVPATH\0...", the action three to seven letters long;
// one whose path starts "/devices/virtual" is dropped, every other kept.
void ChangeWatch::dropVirtualDeviceNotices(int fd) {
    constexpr std::uint32_t kAccept = 0xffffffff;
    auto word = [](const char *w) {
        return std::uint32_t(std::uint8_t(w[0])) << 24 | std::uint32_t(std::uint8_t(w[1])) << 16 |
               std::uint32_t(std::uint8_t(w[2])) << 8 | std::uint32_t(std::uint8_t(w[3]));
    };
    std::vector<sock_filter> code;
    // Where the '@' is: 3, 4, 6 or 7; the path starts after it (in the X register).
    const unsigned ats[] = {3, 4, 6, 7};
    for (size_t i = 0; i < 4; ++i) {
        code.push_back(BPF_STMT(BPF_LD | BPF_B | BPF_ABS, ats[i]));
        // Found: on to its own LDX below (seven ahead for each); else the next test.
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, '@', 7, 0));
    }
    code.push_back(BPF_STMT(BPF_RET | BPF_K, kAccept)); // no '@' where one goes
    for (size_t i = 0; i < 4; ++i) {
        code.push_back(BPF_STMT(BPF_LDX | BPF_IMM, ats[i] + 1));
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JA, std::uint32_t(2 * (3 - i)), 0, 0));
    }
    // "/devices/virtual/": four words and a byte; a mismatch jumps to the accept at the end.
    const char *const prefix[] = {"/dev", "ices", "/vir", "tual"};
    for (size_t i = 0; i < 5; ++i) {
        if (i < 4) {
            code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_IND, std::uint32_t(4 * i)));
        } else {
            code.push_back(BPF_STMT(BPF_LD | BPF_B | BPF_IND, 16));
        }
        const std::uint32_t expected = i < 4 ? word(prefix[i]) : std::uint32_t('/');
        code.push_back(
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, expected, 0, std::uint8_t(2 * (4 - i) + 1)));
    }
    code.push_back(BPF_STMT(BPF_RET | BPF_K, 0)); // virtual: dropped
    code.push_back(BPF_STMT(BPF_RET | BPF_K, kAccept));
    sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    // Without it every notice still comes, and is sorted out here.
    (void)::setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
}

void ChangeWatch::watchDevices() {
    udev_ = udev_new();
    if (!udev_)
        return;
    devices_ = udev_monitor_new_from_netlink(udev_, "kernel");
    if (devices_ &&
        udev_monitor_filter_add_match_subsystem_devtype(devices_, "block", nullptr) == 0 &&
        udev_monitor_enable_receiving(devices_) == 0 && udev_monitor_get_fd(devices_) >= 0) {
        dropVirtualDeviceNotices(udev_monitor_get_fd(devices_));
        devicesFd_ = add(udev_monitor_get_fd(devices_));
        return;
    }
    if (devices_)
        udev_monitor_unref(devices_);
    devices_ = nullptr;
}

bool ChangeWatch::take() {
    // One look at the shared descriptor most of the time: the libraries are asked only about
    // what has something waiting.
    bool mountsReady = false, devicesReady = false;
    readyNow(mountsReady, devicesReady);
    bool changed = false;
    if (mountsReady) {
        // Every change is drained, or the descriptor would stay readable.
        while (mnt_monitor_next_change(mounts_, nullptr, nullptr) == 0)
            changed = mountsChanged_ = true;
    }
    if (devicesReady) {
        // Only block devices pass the filter; notices of other devices are dropped here.
        for (;;) {
            errno = 0;
            udev_device *device = udev_monitor_receive_device(devices_);
            if (!device) {
                if (errno == ENOBUFS) // notices were lost: anything may have changed
                    changed = devicesChanged_ = true;
                break;
            }
            // A loop device comes and goes with the images others attach; it is a drive only
            // once mounted, and the mount table tells of that.
            const char *name = udev_device_get_sysname(device);
            if (!name || std::strncmp(name, "loop", 4) != 0)
                changed = devicesChanged_ = true;
            udev_device_unref(device);
        }
    }
    return changed;
}

} // namespace dravik::volumes
