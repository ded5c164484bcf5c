#include "platform/registry/StoreFile.h"

#include "platform/registry/PosixFiles.h"
#include "platform/registry/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace dravik::registry {

using detail::directoryOf;
using detail::inQuotes;
using detail::passingCause;
using detail::systemReason;

namespace {

FileIdentity identityOf(const struct stat &st) {
    return FileIdentity{st.st_dev,          st.st_ino, st.st_size, st.st_mtim,
                        st.st_mode & 07777, st.st_uid, st.st_gid};
}

[[noreturn]] void throwSaveError(const std::string &path, int error) {
    throw RegistryError("The settings could not be saved to " + inQuotes(path) + ": " +
                        systemReason(error));
}

std::string refusalFor(const struct stat &st) {
    if (!S_ISREG(st.st_mode))
        return "is " + detail::kindOf(st.st_mode) + ", not a settings file";
    if (st.st_size > kMaxStoreSize)
        return "is " + std::to_string(st.st_size / (1024 * 1024)) + " MB, more than the " +
               std::to_string(kMaxStoreSize / (1024 * 1024)) +
               " MB a settings file may have, and is not read";
    return {};
}

StoreSnapshot failed(StoreSnapshot snap, int error, const char *what) {
    snap.state = passingCause(error) ? StoreSnapshot::State::Failed : StoreSnapshot::State::Refused;
    snap.reason = std::string(what) + ": " + systemReason(error);
    snap.bytes.clear();
    return snap;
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

constexpr std::string_view kTempMark = ".tmp-";
constexpr std::size_t kTempRandomChars = 6; // as mkostemp fills them

// Temp files of this store that writers of this user left when they were killed. Only the
// lock holder writes one, so under the lock every one found is a leftover.
void removeLeftoverTemps(const std::string &path) {
    const std::string folder = directoryOf(path);
    const std::string base = std::filesystem::path(path).filename().string();
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return; // the rename will tell what is wrong with the folder
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const bool ours = name.size() == base.size() + kTempMark.size() + kTempRandomChars &&
                          name.starts_with(base) && name.substr(base.size()).starts_with(kTempMark);
        // The fixed name earlier versions used.
        const bool older = name.size() == base.size() + 4 && name.starts_with(base) &&
                           name.substr(base.size()) == ".tmp";
        struct stat st;
        if ((ours || older) && ::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// The new file takes the replaced one's owner and group where this process may give them
// (root may; a user may keep a group of theirs), and its mode.
int keepOwnerAndMode(int fd, const FileIdentity &replaced) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return errno;
    if ((st.st_uid != replaced.owner || st.st_gid != replaced.group) &&
        ::fchown(fd, replaced.owner, replaced.group) != 0 && st.st_gid != replaced.group)
        (void)!::fchown(fd, static_cast<uid_t>(-1), replaced.group);
    return ::fchmod(fd, replaced.mode) == 0 ? 0 : errno;
}

} // namespace

bool FileIdentity::operator==(const FileIdentity &other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           mode == other.mode && owner == other.owner && group == other.group;
}

std::optional<FileIdentity> statStore(const std::string &path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    return identityOf(st);
}

std::string refusalOf(const std::string &path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return {};
    return refusalFor(st);
}

StoreSnapshot readStore(const std::string &path) { return readStore(path, nullptr); }

StoreSnapshot readStore(const std::string &path,
                        const std::function<void(std::string_view)> &piece) {
    StoreSnapshot snap;
    struct stat st;
    // Look before opening: opening a FIFO waits for a writer, and opening a device can act
    // on it (a tape rewinds, a modem hangs up).
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? snap : failed(std::move(snap), errno, "cannot be looked at");
    snap.identity = identityOf(st);
    if (std::string why = refusalFor(st); !why.empty()) {
        snap.state = StoreSnapshot::State::Refused;
        snap.reason = std::move(why);
        return snap;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            return StoreSnapshot{};
        // A link put in its place since the look: the next access follows it properly.
        return failed(std::move(snap), error == ELOOP ? EAGAIN : error, "cannot be read");
    }
    int error = 0;
    if (::fstat(fd, &st) != 0) {
        error = errno;
    } else if (std::string why = refusalFor(st); !why.empty()) {
        // Replaced since the look.
        ::close(fd);
        snap.identity = identityOf(st);
        snap.state = StoreSnapshot::State::Refused;
        snap.reason = std::move(why);
        return snap;
    } else {
        snap.identity = identityOf(st);
        // One byte beyond the limit tells a file that grew while it was read.
        const std::size_t limit = static_cast<std::size_t>(kMaxStoreSize) + 1;
        std::size_t total = 0;
        if (piece) {
            std::string buffer(std::size_t{1} << 20, '\0');
            while (total < limit) {
                const ssize_t n = ::read(fd, buffer.data(), buffer.size());
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    error = errno;
                    break;
                }
                if (n == 0)
                    break;
                total += static_cast<std::size_t>(n);
                if (total < limit)
                    piece(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
            }
        } else {
            // One byte more for the read that finds the end: reading past the room reserved
            // would move the whole file to a buffer of twice its size.
            snap.bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
            while (snap.bytes.size() < limit) {
                const std::size_t old = snap.bytes.size();
                const std::size_t room = std::max<std::size_t>(snap.bytes.capacity() - old, 1);
                const std::size_t chunk = std::min({limit - old, std::size_t{1} << 20, room});
                snap.bytes.resize(old + chunk);
                const ssize_t n = ::read(fd, snap.bytes.data() + old, chunk);
                const int readError = n < 0 ? errno : 0;
                snap.bytes.resize(old + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
                if (readError == EINTR)
                    continue;
                if (readError != 0) {
                    error = readError;
                    break;
                }
                if (n == 0)
                    break;
            }
            total = snap.bytes.size();
        }
        if (error == 0 && total >= limit) {
            ::close(fd);
            snap.bytes.clear();
            snap.bytes.shrink_to_fit();
            snap.state = StoreSnapshot::State::Refused;
            snap.reason = "grew beyond the " + std::to_string(kMaxStoreSize / (1024 * 1024)) +
                          " MB a settings file may have while it was read";
            return snap;
        }
    }
    ::close(fd);
    if (error != 0)
        return failed(std::move(snap), error, "cannot be read");
    snap.state = StoreSnapshot::State::Read;
    return snap;
}

std::optional<FileIdentity> readStoreInPieces(const std::string &path,
                                              const std::function<void(std::string_view)> &piece) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !refusalFor(st).empty())
        return std::nullopt;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<FileIdentity> identity;
    if (::fstat(fd, &st) == 0 && refusalFor(st).empty())
        identity = identityOf(st);
    std::string buffer(std::size_t{1} << 20, '\0');
    std::size_t total = 0;
    while (identity) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 ||
            (total += static_cast<std::size_t>(n)) > static_cast<std::size_t>(kMaxStoreSize))
            identity.reset();
        else if (n == 0)
            break;
        else
            piece(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    ::close(fd);
    return identity;
}

FileIdentity replaceStore(const std::string &path,
                          const std::function<void(const StoreSink &)> &produce,
                          const std::optional<FileIdentity> &replaced) {
    // A store its owner made read-only is not replaced behind their back.
    if (replaced && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        throwSaveError(path, errno);
    removeLeftoverTemps(path);
    // A name of its own for every commit: another user's file of a fixed name in a shared
    // folder would stop every save. O_EXCL never follows a link; the mode is 0600.
    std::string temp = path + std::string(kTempMark) + std::string(kTempRandomChars, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        throwSaveError(path, errno);

    int error = 0;
    struct stat st;
    if (replaced) {
        error = keepOwnerAndMode(fd, *replaced);
    } else if (struct stat folder; ::stat(directoryOf(path).c_str(), &folder) == 0) {
        detail::giveToFolderOwner(fd, folder);
    }
    if (error == 0) {
        // The first failed write ends the commit; nothing more is formatted for it.
        struct WriteFailed {};
        try {
            produce([fd, &error](std::string_view piece) {
                if ((error = writeAll(fd, piece)) != 0)
                    throw WriteFailed{};
            });
        } catch (const WriteFailed &) {
        } catch (...) {
            ::close(fd);
            ::unlink(temp.c_str());
            throw;
        }
    }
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throwSaveError(path, errno);
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error != 0)
        throwSaveError(path, error);
}

std::string setStoreAside(const std::string &path, const FileIdentity &expected) {
    const auto current = statStore(path);
    if (!current || !(*current == expected))
        return {};
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const std::string base = path + ".unreadable-" + localTimeStamp();
    for (int attempt = 1;; ++attempt) {
        const std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        const int error = renameNoReplace(path, target);
        if (error == 0) {
            // Another file may have slipped in between the look and the rename: only the
            // file that was read may move.
            if (::lstat(target.c_str(), &st) == 0 && st.st_dev == expected.device &&
                st.st_ino == expected.inode)
                return target;
            if (renameNoReplace(target, path) != 0)
                throw RegistryError("The settings file " + inQuotes(path) +
                                    " was replaced while it was being set aside; what replaced "
                                    "it is now " +
                                    inQuotes(target));
            return {};
        }
        if (error != EEXIST || attempt == 1000)
            throw RegistryError("The unreadable settings file " + inQuotes(path) +
                                " could not be set aside as " + inQuotes(target) + ": " +
                                systemReason(error));
    }
}

} // namespace dravik::registry
