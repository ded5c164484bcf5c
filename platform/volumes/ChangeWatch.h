#pragma once
// Tells when the drives may have changed, so that the mount table and /sys are read again
// only then: the kernel's mount table and mount(8)'s table of options (utab), through
// libmount's monitor, and block devices coming and going, through the kernel's device
// notices (they come whether or not a udev daemon runs). Both wait behind one descriptor
// that turns readable while something is to be taken in; nothing here ever blocks.
struct libmnt_monitor;
struct udev;
struct udev_monitor;

namespace dravik::volumes {

class ChangeWatch {
public:
    // What is not asked for, or cannot be watched here, is never reported as unchanged:
    // watchesMounts() / watchesDevices() say so, and the caller then reads it every time.
    ChangeWatch(bool watchMounts, bool watchDevices);
    ~ChangeWatch();
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;

    bool watchesMounts() const { return mounts_ != nullptr; }
    bool watchesDevices() const { return devices_ != nullptr; }
    // Readable while a change waits for take(); -1 when nothing is watched.
    int descriptor() const { return epoll_; }

    // Takes in what has arrived. True when a change came since the last call.
    bool take();
    // Whether the mounts (the block devices) changed since these were last asked; take() first.
    bool takeMountChange() { return consume(mountsChanged_); }
    bool takeDeviceChange() { return consume(devicesChanged_); }

    // Makes the kernel drop the device notices of a socket that tell of virtual devices.
    static void dropVirtualDeviceNotices(int fd);

private:
    static bool consume(bool &flag) {
        const bool was = flag;
        flag = false;
        return was;
    }
    void watchMounts();
    void watchDevices();
    int add(int fd);
    // Which watched descriptors have something to take in; both when that cannot be told.
    void readyNow(bool &mounts, bool &devices) const;

    int epoll_ = -1;
    int mountsFd_ = -1;
    int devicesFd_ = -1;
    libmnt_monitor *mounts_ = nullptr;
    udev *udev_ = nullptr;
    udev_monitor *devices_ = nullptr;
    bool mountsChanged_ = false;
    bool devicesChanged_ = false;
};

} // namespace dravik::volumes
