#include "platform/registry/StoreLock.h"

#include "platform/registry/PosixFiles.h"
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace dravik::registry {

using detail::inQuotes;
using detail::systemReason;

namespace {

// Short steps: a writer that commits again at once must not starve one that waits.
constexpr std::chrono::milliseconds kLockStep{1};

[[noreturn]] void refuse(const std::string &storeFile, const std::string &lockPath,
                         const std::string &why) {
    throw RegistryError("The settings could not be saved to " + inQuotes(storeFile) +
                        ": its lock file " + inQuotes(lockPath) + " " + why);
}

// Read-only is enough for flock, and lets a lock file that exists work on a read-only mount.
// Never through a link, and never waiting on a FIFO. Sets `created` when this call made it.
int openLockFile(const std::string &lockPath, bool &created) {
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (;;) {
        // Private: anyone who can open it can hold it and stall every save.
        int fd = ::open(lockPath.c_str(), flags | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST) {
            created = fd >= 0;
            return fd;
        }
        fd = ::open(lockPath.c_str(), flags);
        if (fd >= 0 || errno != ENOENT) {
            created = false;
            return fd;
        }
        // Removed between the two opens: make it again.
    }
}

} // namespace

StoreLock::StoreLock(const std::string &storeFile, std::chrono::milliseconds deadline) {
    const std::string lockPath = storeFile + ".lock";
    bool created = false;
    fd_ = openLockFile(lockPath, created);
    if (fd_ < 0) {
        const int error = errno;
        refuse(storeFile, lockPath,
               error == ELOOP ? "is a link, which is not followed"
                              : "could not be opened: " + systemReason(error));
    }
    try {
        struct stat st;
        struct stat folder;
        const std::string folderPath = detail::directoryOf(storeFile);
        if (::fstat(fd_, &st) != 0 || ::stat(folderPath.c_str(), &folder) != 0)
            refuse(storeFile, lockPath, "could not be examined: " + systemReason(errno));
        if (!S_ISREG(st.st_mode))
            refuse(storeFile, lockPath, "is " + detail::kindOf(st.st_mode) + ", not a file");
        if (created)
            detail::giveToFolderOwner(fd_, folder);
        else if (!detail::trustedOwner(st.st_uid, folder))
            refuse(storeFile, lockPath,
                   "belongs to another user (uid " + std::to_string(st.st_uid) +
                       "), who could hold it for ever; remove it to save again");

        const auto giveUp = std::chrono::steady_clock::now() + deadline;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            if (error != EWOULDBLOCK)
                refuse(storeFile, lockPath, "could not be locked: " + systemReason(error));
            if (std::chrono::steady_clock::now() >= giveUp)
                throw StoreBusy("The settings could not be saved to " + inQuotes(storeFile) +
                                ": its lock file " + inQuotes(lockPath) +
                                " is held by another program; the save waits until it is free");
            std::this_thread::sleep_for(kLockStep);
        }
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

StoreLock::~StoreLock() { ::close(fd_); } // closing releases the lock

} // namespace dravik::registry
