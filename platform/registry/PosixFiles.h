#pragma once
// Small POSIX helpers shared by the store's file handling.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace dravik::registry::detail {

std::string inQuotes(const std::string &path);
std::string systemReason(int error);
std::string directoryOf(const std::string &path);

// Errors that say nothing about the file itself (out of descriptors or memory, interrupted):
// the next access tries again.
bool passingCause(int error);

// "a directory", "a named pipe (FIFO)", "a character device"... for what is not a plain file.
std::string kindOf(mode_t mode);

// Who may own a file this program relies on in that folder: this user, root, or the folder's
// owner. Anyone else could have planted it there (a shared folder such as /tmp).
bool trustedOwner(uid_t owner, const struct stat &folder);

// When root makes a file or folder in somebody else's folder (run with sudo on the user's
// own settings), it goes to that folder's owner, or the user could not use it afterwards.
void giveToFolderOwner(int fd, const struct stat &folder);

} // namespace dravik::registry::detail
