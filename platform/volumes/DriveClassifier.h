#pragma once
// Decides which mounts are drives: one candidate per device, in the order first seen, with
// every mount point of that device.
#include "platform/volumes/MountTable.h"

#include <string>
#include <vector>

namespace dravik::volumes {

enum class DriveKind {
    Block,     // a file system on a block device (disk, partition, loop image, mapper)
    Optical,   // an optical drive, with its disc's mount if one is mounted
    Network,   // nfs, cifs, sshfs and the like
    Ram,       // tmpfs or ramfs outside the system's own directories
    FuseImage, // a FUSE file system serving an image file (fusefat, fuseiso, fuse2fs)
    Other,     // any other FUSE file system, an x-gvfs-show mount, a pseudo root
};

struct DriveCandidate {
    DriveKind kind = DriveKind::Other;
    bool isRoot = false;    // mounted on "/": always C:
    std::string mountPoint; // "" for an optical drive without a mounted disc
    // Every place this drive is mounted, mountPoint first (bind mounts, btrfs subvolumes).
    std::vector<std::string> mountPoints;
    std::string source;
    std::string fsType;     // the kernel's type name (fuse.fuseiso, ext4)
    std::string deviceNode; // /dev/... for block and optical drives
    std::string blockName;  // its name under /sys/class/block
    std::string imagePath;  // the image file of a FuseImage, where the mount table names it
    bool readOnly = false;  // mounted "ro"
    int mountId = -1;
    unsigned major = 0;
    unsigned minor = 0;
};

// Rooms the system keeps for itself: a tmpfs or FUSE mount there is never a drive.
bool isSystemPath(const std::string &path);

// opticalDrives: kernel names from SysfsFacts::opticalDrives(). Block device nodes are
// resolved through symlinks (/dev/mapper/x, /dev/disk/...) to find the real device.
std::vector<DriveCandidate> classifyMounts(const std::vector<MountEntry> &mounts,
                                           const std::vector<std::string> &opticalDrives);

} // namespace dravik::volumes
