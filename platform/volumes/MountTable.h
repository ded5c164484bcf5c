#pragma once
// One read of the mount table through libmount. Everything a scan needs from it is copied
// out, so the rest of the layer never touches libmount.
#include <string>
#include <vector>

namespace dravik::volumes {

struct MountEntry {
    int id = 0;         // the kernel's mount id (changes on every remount)
    unsigned major = 0; // device number as the mount table gives it (0 for nodev file systems)
    unsigned minor = 0;
    std::string source; // escapes such as \040 already decoded by libmount
    std::string target;
    std::string fsType;    // as the kernel names it: ext4, fuse.sshfs, nfs4
    std::string root;      // the mounted directory inside the file system (bind mounts, subvolumes)
    bool gvfsHide = false; // x-gvfs-hide in its options, utab or fstab
    bool gvfsShow = false; // x-gvfs-show likewise
    bool readOnly = false; // mounted "ro"
    int parentId = 0;      // the mount this one sits on (0 where unknown)
};

struct MountTableSources {
    std::string mountTable; // empty: the live table (/proc/self/mountinfo merged with utab)
    std::string fstab;      // empty: /etc/fstab; consulted for x-gvfs-* options only
};

// Keeps the parsed fstab between scans and parses it again only when it changed on disk.
class MountTableReader {
public:
    explicit MountTableReader(MountTableSources sources);
    ~MountTableReader();
    MountTableReader(const MountTableReader &) = delete;
    MountTableReader &operator=(const MountTableReader &) = delete;

    // In mount order (a parent before what is mounted on it). Empty if the table is unreadable.
    std::vector<MountEntry> read();
    // Whether fstab changed on disk since the last read(): its options may hide or show mounts.
    bool fstabChanged() const { return fstabStamp() != fstabStamp_; }

private:
    struct FstabHint {
        std::string target;
        bool hide = false;
        bool show = false;
    };
    void refreshFstab();
    long long fstabStamp() const;
    std::string fstabPath() const {
        return sources_.fstab.empty() ? std::string("/etc/fstab") : sources_.fstab;
    }

    MountTableSources sources_;
    std::vector<FstabHint> fstabHints_;
    long long fstabStamp_ = -1; // of its time, size and inode; -1 never read, -2 missing
};

} // namespace dravik::volumes
