/*
 * Helpers for wording messages about files, sorting errors and deciding on file ownership; they
 * keep no state between calls.
 */
#include "platform/registry/PosixFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace dravik::registry::detail {

std::string inQuotes(const std::string &path) { return "\"" + path + "\""; }

std::string systemReason(int error) { return std::strerror(error); }

// "/a/b" gives "/a", and a bare "b" gives "." so that the result can always be opened as a folder.
std::string directoryOf(const std::string &path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

bool passingCause(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS ||
           error == EAGAIN || error == EINTR;
}

// A link shows up here only if the mode came from lstat or the like, since stat follows links.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a named pipe (FIFO)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISREG(mode))
        return "a file";
    return "something other than a file";
}

// Compares with the effective user, the one whose rights apply when files are opened.
bool trustedOwner(uid_t owner, const struct stat &folder) {
    return owner == ::geteuid() || owner == 0 || owner == folder.st_uid;
}

// Does nothing unless the effective user is root and the folder belongs to someone else. A failed
// fchown is not reported to the caller.
void giveToFolderOwner(int fd, const struct stat &folder) {
    if (::geteuid() != 0 || folder.st_uid == 0)
        return;
    // Best effort: a file system without owners (vfat) keeps what it has.
    (void)!::fchown(fd, folder.st_uid, folder.st_gid);
}

} // namespace dravik::registry::detail
