/*
 * Answers two questions from a sysfs tree: which disks are optical, and whether a disk's medium is
 * removable. Both build a path under root_ and compare a short attribute, read by readSmallFile,
 * with the expected text. Only the optical verdicts last between calls, in optical_, which
 * opticalDrives() fills as it meets new names.
 */
#include "platform/volumes/SysfsFacts.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace dravik::volumes {
namespace {

std::string readSmallFile(const std::string &path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return out;
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n > 0)
        out.assign(buf, static_cast<size_t>(n));
    // The attribute ends in a newline: "1\n" must become "1" for the equality tests below.
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

bool exists(const std::string &path) { return ::access(path.c_str(), F_OK) == 0; }

} // namespace

SysfsFacts::SysfsFacts(std::string sysfsRoot) : root_(std::move(sysfsRoot)) {}

std::vector<std::string> SysfsFacts::opticalDrives() {
    std::vector<std::string> found;
    DIR *dir = ::opendir((root_ + "/block").c_str());
    if (!dir)
        return found;
    while (const dirent *d = ::readdir(dir)) {
        const std::string name = d->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        auto it = optical_.find(name);
        if (it == optical_.end()) {
            const bool isOptical = name.rfind("sr", 0) == 0 ||
                                   readSmallFile(root_ + "/block/" + name + "/device/type") == "5";
            // Negative verdicts are stored too, so an ordinary disk's type file is not read again
            // at every listing.
            it = optical_.emplace(name, isOptical).first;
        }
        if (it->second)
            found.push_back(name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

bool SysfsFacts::isRemovable(const std::string &blockName) const {
    if (blockName.empty())
        return false;
    // class/block/<name> leads to the device; a partition sits inside its disk's directory.
    std::string dev = root_ + "/class/block/" + blockName;
    char resolved[PATH_MAX];
    if (::realpath(dev.c_str(), resolved))
        dev = resolved;
    // For .../sdb/sdb1 the last component is cut, giving .../sdb, where the removable attribute
    // lies. This needs the resolved path: the parent of the class/block entry is no disk.
    if (exists(dev + "/partition"))
        dev = dev.substr(0, dev.rfind('/'));
    return readSmallFile(dev + "/removable") == "1";
}

} // namespace dravik::volumes
