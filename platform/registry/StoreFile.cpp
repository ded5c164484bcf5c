#include "platform/registry/StoreFile.h"

#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace dravik::registry {
namespace {

std::string inQuotes(const std::string &path) { return "\"" + path + "\""; }

std::string systemReason(int error) { return std::strerror(error); }

FileIdentity identityOf(const struct stat &st) {
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_mode & 07777};
}

std::string directoryOf(const std::string &path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

bool passingCause(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS ||
           error == EAGAIN || error == EINTR;
}

[[noreturn]] void throwSaveError(const std::string &path, int error) {
    throw RegistryError("The settings could not be saved to " + inQuotes(path) + ": " +
                        systemReason(error));
}

// Writes all of bytes; gives 0 or the errno.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

std::string localTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &parts);
    return text;
}

// Renames without replacing: gives 0, or the errno (EEXIST when the target exists).
int renameNoReplace(const std::string &from, const std::string &to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // File systems without RENAME_NOREPLACE: look first (we hold the store's lock).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

bool FileIdentity::operator==(const FileIdentity &other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           mode == other.mode;
}

std::string resolveStorePath(const std::string &path) {
    namespace fs = std::filesystem;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path; // the usual case: one look
    fs::path current = path;
    // As many links as the kernel follows; a loop is left to fail when the file is opened.
    for (int depth = 0; depth < 40; ++depth) {
        if (depth > 0 && (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)))
            return current.string();
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error)
            return current.string();
        // Not normalised: ".." after a linked folder is the kernel's to resolve.
        current = current.parent_path() / target;
    }
    return path;
}

std::optional<FileIdentity> statStore(const std::string &path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

StoreSnapshot readStore(const std::string &path) {
    StoreSnapshot snap;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return snap;
        snap.state =
            passingCause(error) ? StoreSnapshot::State::Failed : StoreSnapshot::State::Unreadable;
        snap.reason = systemReason(error);
        snap.identity = statStore(path);
        return snap;
    }
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    } else {
        snap.identity = identityOf(st);
        snap.bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0)
                break;
            snap.bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (error != 0) {
        snap.state =
            passingCause(error) ? StoreSnapshot::State::Failed : StoreSnapshot::State::Unreadable;
        snap.reason = systemReason(error);
        snap.bytes.clear();
        if (!snap.identity && ::stat(path.c_str(), &st) == 0)
            snap.identity = identityOf(st);
        return snap;
    }
    snap.state = StoreSnapshot::State::Read;
    return snap;
}

void makeParentDirectories(const std::string &path) {
    const std::string directory = directoryOf(path);
    struct stat st;
    if (::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return; // the usual case: one look
    std::string prefix;
    for (std::size_t pos = 0; pos != std::string::npos;) {
        const std::size_t next = directory.find('/', pos + 1);
        prefix = directory.substr(0, next);
        pos = next;
        if (prefix.empty() || (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            continue;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            throw RegistryError("The settings could not be saved to " + inQuotes(path) +
                                ": the folder " + inQuotes(prefix) +
                                " could not be created: " + systemReason(errno));
    }
}

StoreLock::StoreLock(const std::string &storePath) {
    const std::string lockPath = storePath + ".lock";
    // Read-only is enough for flock, and lets a lock file that exists work on a read-only mount.
    // Private: anyone who can open it can hold it and stall every save.
    fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        throw RegistryError("The settings could not be saved to " + inQuotes(storePath) +
                            ": its lock file " + inQuotes(lockPath) +
                            " could not be opened: " + systemReason(errno));
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(fd_);
        throw RegistryError("The settings could not be saved to " + inQuotes(storePath) +
                            ": its lock file " + inQuotes(lockPath) +
                            " could not be locked: " + systemReason(error));
    }
}

StoreLock::~StoreLock() { ::close(fd_); } // closing releases the lock

FileIdentity replaceStore(const std::string &path, std::string_view bytes,
                          std::optional<mode_t> keepMode) {
    // Only the lock holder writes the temp file, so one fixed name serves, and a temp file
    // left by a writer that was killed is simply replaced.
    const std::string temp = path + ".tmp";
    // A store its owner made read-only is not replaced behind their back.
    if (keepMode && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throwSaveError(path, errno);
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
        throwSaveError(path, errno);
    // Settings hold folder paths and labels: a new store is readable by its owner only.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throwSaveError(path, errno);

    int error = 0;
    struct stat st;
    if (keepMode && ::fchmod(fd, *keepMode) != 0)
        error = errno;
    if (error == 0)
        error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error == 0 && ::fstat(fd, &st) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        throwSaveError(path, error);
    }

    // The new file is in place; syncing the directory makes the rename itself durable. A
    // file system that cannot sync directories has nothing more to do, so failure is ignored.
    const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return identityOf(st);
}

void syncStore(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwSaveError(path, errno);
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0)
        throwSaveError(path, error);
}

std::string setStoreAside(const std::string &path, const std::optional<FileIdentity> &expected) {
    const auto current = statStore(path);
    if (!current || (expected && !(*current == *expected)))
        return {};
    const std::string base = path + ".unreadable-" + localTimeStamp();
    for (int attempt = 1;; ++attempt) {
        const std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        const int error = renameNoReplace(path, target);
        if (error == 0)
            return target;
        if (error != EEXIST || attempt == 1000)
            throw RegistryError("The unreadable settings file " + inQuotes(path) +
                                " could not be set aside as " + inQuotes(target) + ": " +
                                systemReason(error));
    }
}

} // namespace dravik::registry
