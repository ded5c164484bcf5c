#pragma once
// What the udev database knows of a block device (label, type, UUIDs), and the
// /dev/disk/by-* links as the last resort. Both are in-memory files under /run and /dev that
// never wait on the medium itself, so they are read on the calling thread.
#include <optional>
#include <string>

struct udev;

namespace dravik::volumes {

struct FileSystemFacts {
    std::string label;
    std::string type;
    std::string uuid;
    std::string partUuid;
};

// Undoes udev's \xNN escapes (ID_FS_LABEL_ENC, /dev/disk/by-label names).
std::string decodeUdevEscapes(const std::string &text);

class UdevFacts {
public:
    UdevFacts();
    ~UdevFacts();
    UdevFacts(const UdevFacts &) = delete;
    UdevFacts &operator=(const UdevFacts &) = delete;

    // nullopt when udev has not probed this device (no database record with a file system).
    std::optional<FileSystemFacts> lookup(unsigned major, unsigned minor);

    // Fills what the /dev/disk/by-label, by-uuid and by-partuuid links say of deviceNode.
    static FileSystemFacts fromDiskLinks(const std::string &deviceNode,
                                         const std::string &diskDir = "/dev/disk");

private:
    struct udev *udev_ = nullptr;
};

} // namespace dravik::volumes
