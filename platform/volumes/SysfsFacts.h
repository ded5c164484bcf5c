#pragma once
// What /sys tells about block devices: which disks are optical drives and which are removable.
// The root is configurable so tests can hand in a fixture tree. These are in-memory kernel
// files that never wait on a medium, so they are read directly; results are cached.
#include <map>
#include <string>
#include <vector>

namespace dravik::volumes {

class SysfsFacts {
public:
    explicit SysfsFacts(std::string sysfsRoot = "/sys");

    // Kernel names of the optical drives (sr0, ...), sorted: SCSI type 5 or named sr*.
    // The directory is listed on every call so hot-plugged drives appear; each disk is
    // inspected once.
    std::vector<std::string> opticalDrives();

    // Whether the whole disk holding the block device (a disk or one of its partitions,
    // e.g. "sdb1") reports removable media. Not cached: the caller keeps it per mount.
    bool isRemovable(const std::string &blockName) const;

private:
    std::string root_;
    std::map<std::string, bool> optical_; // by disk name
};

} // namespace dravik::volumes
