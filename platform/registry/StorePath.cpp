/*
 * Turns a store path into the file a save really replaces, and makes the folders it needs.
 * resolveStorePath walks a chain of links one at a time, asking unsafeLink about each before
 * reading its target. A link it will not follow comes back as refusal text, not as an exception,
 * whereas makeParentDirectories throws when mkdir fails.
 */
#include "platform/registry/StorePath.h"

#include "platform/registry/PosixFiles.h"
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace dravik::registry {

using detail::inQuotes;

namespace {

// As many links as the kernel follows.
constexpr int kMaxLinks = 40;

bool sharedStickyFolder(const struct stat &folder) {
    // Both bits must be set: 01777 passes, while 0777 and 01770 do not.
    return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

// Why the kernel would refuse to follow this link for us, or "".
std::string unsafeLink(const std::filesystem::path &link, const struct stat &linkStat) {
    struct stat folder;
    const std::string folderPath = detail::directoryOf(link.string());
    if (::stat(folderPath.c_str(), &folder) != 0 || !sharedStickyFolder(folder))
        return {};
    // With our uid 1000 and a folder of uid 0, links of 1000 and 0 are followed and one of 1001 is
    // refused.
    if (linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid)
        return {};
    return "is a link that another user (uid " + std::to_string(linkStat.st_uid) +
           ") put into the shared folder " + inQuotes(folderPath) + "; it is not followed";
}

} // namespace

StoreTarget resolveStorePath(const std::string &path) {
    namespace fs = std::filesystem;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {path, {}}; // the usual case: one look
    fs::path current = path;
    for (int depth = 0; depth < kMaxLinks; ++depth) {
        // The first pass reuses the lstat made before the loop. A dangling link ends here too,
        // giving its absent target as the file.
        if (depth > 0 && (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)))
            return {current.string(), {}};
        if (std::string why = unsafeLink(current, st); !why.empty()) {
            const std::string where =
                depth == 0 ? std::string() : " (reached through " + inQuotes(path) + ")";
            return {current.string(), inQuotes(current.string()) + where + " " + why};
        }
        std::error_code error;
        // In the join below an absolute target replaces the whole path, and a relative one starts
        // at the link's folder: /a/s to ../b/s gives /a/../b/s.
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            return {current.string(), {}}; // gone meanwhile: reading will tell
        // Not normalised: ".." after a linked folder is the kernel's to resolve.
        current = current.parent_path() / target;
    }
    return {current.string(),
            inQuotes(path) + " leads through more than " + std::to_string(kMaxLinks) + " links"};
}

void makeParentDirectories(const std::string &path) {
    const std::string directory = detail::directoryOf(path);
    struct stat st;
    if (::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return; // the usual case: one look
    std::string prefix;
    struct stat parent {};
    // Grows the prefix by one component a turn: /a/b/c is tried as /a, /a/b and /a/b/c, where next
    // is npos and ends the loop.
    for (std::size_t pos = 0; pos != std::string::npos;) {
        const std::size_t next = directory.find('/', pos + 1);
        prefix = directory.substr(0, next);
        pos = next;
        if (prefix.empty() || (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
            // Keeps the stat of the deepest folder found so far, which giveToFolderOwner needs for
            // the first one made below it.
            if (!prefix.empty())
                parent = st;
            continue;
        }
        if (::mkdir(prefix.c_str(), 0700) != 0) {
            if (errno == EEXIST) {
                ::stat(prefix.c_str(), &parent);
                continue;
            }
            throw RegistryError("The settings could not be saved to " + inQuotes(path) +
                                ": the folder " + inQuotes(prefix) +
                                " could not be created: " + detail::systemReason(errno));
        }
        // O_NOFOLLOW and O_DIRECTORY make the open fail if a link or a file has taken the new
        // folder's place. The fstat afterwards makes this folder the parent of the next level.
        const int fd = ::open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            detail::giveToFolderOwner(fd, parent);
            ::fstat(fd, &parent);
            ::close(fd);
        }
    }
}

} // namespace dravik::registry
