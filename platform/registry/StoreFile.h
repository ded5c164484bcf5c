#pragma once
// File handling of the store: reading it with its identity, the writers' lock, the atomic
// replacement and setting an unreadable file aside. Failures that stop a write throw
// RegistryError with a message naming the file and the system's reason.
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace dravik::registry {

// Tells whether the file changed since it was read: a replaced file has a new inode, a file
// edited in place a new size or time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};
    mode_t mode = 0;
    bool operator==(const FileIdentity &other) const;
};

struct StoreSnapshot {
    enum class State {
        Missing,    // no file: an empty store
        Read,       // bytes hold the file
        Unreadable, // the file exists but cannot be read (reason)
        Failed,     // reading failed for a passing cause (out of descriptors or memory)
    };
    State state = State::Missing;
    std::optional<FileIdentity> identity;
    std::string bytes;
    std::string reason;
};

// The file a store path stands for: a link (say into a dotfiles folder) is followed to its
// target, which need not exist yet, so that saves write through it and keep the link, and
// writers through the link and on the target share one lock. Other paths come back as given.
std::string resolveStorePath(const std::string &path);

// nullopt when there is no file (or it cannot even be looked at).
std::optional<FileIdentity> statStore(const std::string &path);
StoreSnapshot readStore(const std::string &path);

// Creates the missing directories above path (mode 0700, as for a config directory).
void makeParentDirectories(const std::string &path);

// The exclusive lock every writer of one store holds while it reads, merges and replaces the
// file: flock on "<store>.lock" beside it.
class StoreLock {
public:
    explicit StoreLock(const std::string &storePath);
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

private:
    int fd_ = -1;
};

// Writes "<store>.tmp", syncs it, renames it over the store and syncs the directory. On
// failure the previous file stays whole and the temp file is removed. Call under StoreLock.
// keepMode: the permissions of the file being replaced (one this process may not write is
// refused, as writing it in place would be); a new store is for its owner only.
FileIdentity replaceStore(const std::string &path, std::string_view bytes,
                          std::optional<mode_t> keepMode);

// Makes the file already in place durable, for a commit that would write the same bytes.
void syncStore(const std::string &path);

// Renames the store to "<store>.unreadable-<local time>" (with "-2", "-3"... if that exists),
// never replacing another file, provided it still is the file of identity `expected` (or,
// when that is unknown, whatever is there). Call under StoreLock. Gives the new name, or ""
// when the file has gone or changed meanwhile; throws RegistryError when the rename fails.
std::string setStoreAside(const std::string &path, const std::optional<FileIdentity> &expected);

} // namespace dravik::registry
