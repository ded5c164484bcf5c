/*
 * Gathers a file system's label and UUIDs by two independent routes. lookup() asks udev by device
 * number and also gives the type; fromDiskLinks() searches link directories for a device node and
 * leaves the type empty. Both decode escaped names with decodeUdevEscapes(). The udev context
 * lives as long as the object, and without it lookup() gives nullopt while the static link search
 * still works.
 */
#include "platform/volumes/UdevFacts.h"

#include <dirent.h>
#include <libudev.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>

namespace dravik::volumes {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value belongs to dev, so it is copied out before the device is released; an unset property
// becomes "".
std::string property(udev_device *dev, const char *name) {
    const char *v = udev_device_get_property_value(dev, name);
    return v ? std::string(v) : std::string();
}

// The entry of dir whose link resolves to deviceNode, decoded.
std::string linkNameFor(const std::string &dir, const std::string &deviceNode) {
    std::string found;
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return found;
    while (const dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        char resolved[PATH_MAX];
        const std::string link = dir + "/" + e->d_name;
        // realpath gives a canonical path, so deviceNode must be one too: /dev/sdb1, not a link to
        // it.
        if (::realpath(link.c_str(), resolved) && deviceNode == resolved) {
            found = decodeUdevEscapes(e->d_name);
            break;
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

std::string decodeUdevEscapes(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound ensures both digits exist. "A\x20B" gives hi 2 and lo 0, so byte 32, a space;
        // a malformed escape is copied unchanged.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            const int hi = hexValue(text[i + 2]);
            const int lo = hexValue(text[i + 3]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

UdevFacts::UdevFacts() : udev_(udev_new()) {}

UdevFacts::~UdevFacts() {
    if (udev_)
        udev_unref(udev_);
}

std::optional<FileSystemFacts> UdevFacts::lookup(unsigned major, unsigned minor) {
    // Major 0 marks file systems without a block device, such as tmpfs.
    if (!udev_ || major == 0)
        return std::nullopt;
    udev_device *dev = udev_device_new_from_devnum(udev_, 'b', makedev(major, minor));
    if (!dev)
        return std::nullopt;
    std::optional<FileSystemFacts> facts;
    const std::string type = property(dev, "ID_FS_TYPE");
    // The type decides: without it the result is nullopt, even if a partition UUID is known.
    if (!type.empty()) {
        FileSystemFacts f;
        f.type = type;
        const std::string encoded = property(dev, "ID_FS_LABEL_ENC");
        f.label = encoded.empty() ? property(dev, "ID_FS_LABEL") : decodeUdevEscapes(encoded);
        f.uuid = property(dev, "ID_FS_UUID");
        f.partUuid = property(dev, "ID_PART_ENTRY_UUID");
        facts = std::move(f);
    }
    udev_device_unref(dev);
    return facts;
}

FileSystemFacts UdevFacts::fromDiskLinks(const std::string &deviceNode,
                                         const std::string &diskDir) {
    FileSystemFacts f;
    f.label = linkNameFor(diskDir + "/by-label", deviceNode);
    f.uuid = linkNameFor(diskDir + "/by-uuid", deviceNode);
    f.partUuid = linkNameFor(diskDir + "/by-partuuid", deviceNode);
    return f;
}

} // namespace dravik::volumes
