#include "platform/volumes/DriveClassifier.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

namespace dravik::volumes {
namespace {

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool oneOf(std::string_view s, std::initializer_list<std::string_view> set) {
    for (std::string_view v : set)
        if (s == v)
            return true;
    return false;
}

bool isUnder(const std::string &path, std::string_view dir) {
    return path == dir ||
           (startsWith(path, dir) && path.size() > dir.size() && path[dir.size()] == '/');
}

// Never drives, whatever they are mounted from.
bool isPseudo(const std::string &type) {
    return oneOf(type, {"proc",
                        "sysfs",
                        "cgroup",
                        "cgroup2",
                        "devpts",
                        "devtmpfs",
                        "mqueue",
                        "debugfs",
                        "tracefs",
                        "securityfs",
                        "pstore",
                        "efivarfs",
                        "bpf",
                        "hugetlbfs",
                        "configfs",
                        "fusectl",
                        "binfmt_misc",
                        "autofs",
                        "overlay",
                        "squashfs",
                        "nsfs",
                        "rpc_pipefs",
                        "nfsd",
                        "selinuxfs",
                        "fuse.gvfsd-fuse",
                        "fuse.portal",
                        "fuse.xdg-document-portal",
                        "fuse.lxcfs",
                        "fuse.snapfuse",
                        "fuse.squashfuse",
                        "fuse.appimagefuse"});
}

bool isNetwork(const std::string &type) {
    return oneOf(
        type, {"nfs",           "nfs4",          "cifs",           "smb3",         "smbfs",
               "ncpfs",         "afs",           "ceph",           "glusterfs",    "9p",
               "davfs",         "fuse.sshfs",    "fuse.curlftpfs", "fuse.rclone",  "fuse.s3fs",
               "fuse.gcsfuse",  "fuse.smbnetfs", "fuse.davfs2",    "fuse.httpfs2", "fuse.glusterfs",
               "fuse.ceph-fuse"});
}

bool isFuse(const std::string &type) { return type == "fuse" || startsWith(type, "fuse."); }

// FUSE drivers that serve a disk image.
bool isImageDriver(const std::string &type) {
    return oneOf(type, {"fuse.fusefat", "fuse.fuseiso", "fuse.fuse2fs", "fuse.fuseext2",
                        "fuse.archivemount"});
}

std::string resolveDeviceNode(const std::string &source) {
    char resolved[PATH_MAX];
    if (::realpath(source.c_str(), resolved))
        return resolved;
    return source; // a fixture, or a node that went away
}

std::string baseName(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// A file system without a device of its own (tmpfs, FUSE) is one drive however often it is
// bind-mounted: the kernel gives all its mounts one anonymous device number.
std::string anonymousDevice(const MountEntry &m, const std::string &fallback) {
    if (m.major == 0 && m.minor == 0)
        return fallback;
    return "anon:" + std::to_string(m.major) + ":" + std::to_string(m.minor);
}

// Mounts that another mount sits on at the same point: nothing of them is reachable there.
std::set<int> coveredMounts(const std::vector<MountEntry> &mounts) {
    std::unordered_map<int, const MountEntry *> byId;
    for (const MountEntry &m : mounts)
        byId.emplace(m.id, &m);
    std::set<int> covered;
    for (const MountEntry &top : mounts) {
        const auto below = byId.find(top.parentId);
        if (top.parentId != 0 && top.parentId != top.id && below != byId.end() &&
            below->second->target == top.target)
            covered.insert(top.parentId);
    }
    return covered;
}

} // namespace

bool isSystemPath(const std::string &path) {
    return isUnder(path, "/dev") || isUnder(path, "/run") || isUnder(path, "/sys") ||
           isUnder(path, "/proc");
}

std::vector<DriveCandidate> classifyMounts(const std::vector<MountEntry> &mounts,
                                           const std::vector<std::string> &opticalDrives) {
    std::vector<DriveCandidate> drives;
    std::set<std::string> seen; // one row per device: first mount point wins
    // Every mount point of each device, in mount order; handed to its drive at the end.
    std::map<std::string, std::vector<std::string>> placesOf;
    std::vector<std::string> keys; // of drives, as they stand
    const std::set<std::string> optical(opticalDrives.begin(), opticalDrives.end());
    const std::set<int> covered = coveredMounts(mounts);

    for (const MountEntry &m : mounts) {
        const bool isRoot = m.target == "/";
        if (m.gvfsHide && !isRoot)
            continue;
        if (!isRoot && covered.count(m.id))
            continue; // statvfs there would answer for the mount on top
        DriveCandidate d;
        d.isRoot = isRoot;
        d.mountPoint = m.target;
        d.source = m.source;
        d.fsType = m.fsType;
        d.mountId = m.id;
        d.readOnly = m.readOnly;
        d.major = m.major;
        d.minor = m.minor;
        std::string key;

        // FUSE file systems may name /dev/fuse as their source: that is no disk. (ntfs-3g and
        // the like mount as "fuseblk", which has a real device.)
        const bool blockSource = startsWith(m.source, "/dev/") && !isPseudo(m.fsType) &&
                                 !isNetwork(m.fsType) && !isFuse(m.fsType);
        if (blockSource) {
            d.kind = DriveKind::Block;
            d.deviceNode = resolveDeviceNode(m.source);
            d.blockName = baseName(d.deviceNode);
            if (optical.count(d.blockName))
                d.kind = DriveKind::Optical;
            key = d.deviceNode;
        } else if (isNetwork(m.fsType)) {
            d.kind = DriveKind::Network;
            key = "net:" + m.source;
        } else if ((m.fsType == "tmpfs" || m.fsType == "ramfs") &&
                   (!isSystemPath(m.target) || m.gvfsShow)) {
            d.kind = DriveKind::Ram;
            key = anonymousDevice(m, "ram:" + m.target);
        } else if (isFuse(m.fsType) && !isPseudo(m.fsType) &&
                   (!isSystemPath(m.target) || m.gvfsShow)) {
            const bool namesImage = startsWith(m.source, "/") && !isUnder(m.source, "/dev");
            d.kind =
                namesImage || isImageDriver(m.fsType) ? DriveKind::FuseImage : DriveKind::Other;
            if (namesImage)
                d.imagePath = m.source;
            key = anonymousDevice(m, "fuse:" + m.target);
        } else if (m.gvfsShow || isRoot) {
            d.kind = DriveKind::Other;
            key = "mnt:" + m.target;
        } else {
            continue;
        }
        std::vector<std::string> &places = placesOf[key];
        if (std::find(places.begin(), places.end(), m.target) == places.end())
            places.push_back(m.target);
        // The root's device owns every other mount of it (bind mounts, subvolumes).
        if (!seen.insert(key).second && !isRoot)
            continue;
        if (isRoot) {
            // "/" may be mounted over (containers); the last root entry is the live one.
            for (size_t i = 0; i < drives.size(); ++i)
                if (drives[i].isRoot) {
                    drives.erase(drives.begin() + std::ptrdiff_t(i));
                    keys.erase(keys.begin() + std::ptrdiff_t(i));
                    break;
                }
            drives.insert(drives.begin(), std::move(d));
            keys.insert(keys.begin(), key);
        } else {
            drives.push_back(std::move(d));
            keys.push_back(key);
        }
    }
    for (size_t i = 0; i < drives.size(); ++i) {
        DriveCandidate &d = drives[i];
        if (!d.mountPoint.empty())
            d.mountPoints.push_back(d.mountPoint);
        for (const std::string &place : placesOf[keys[i]])
            if (place != d.mountPoint)
                d.mountPoints.push_back(place);
    }

    for (const std::string &name : opticalDrives) {
        const std::string node = "/dev/" + name;
        if (seen.count(node))
            continue;
        DriveCandidate d;
        d.kind = DriveKind::Optical;
        d.deviceNode = node;
        d.blockName = name;
        drives.push_back(std::move(d));
    }
    return drives;
}

} // namespace dravik::volumes
