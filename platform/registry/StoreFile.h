#pragma once
// File handling of the store file itself (a path with its links already followed): reading it
// with its identity, the atomic replacement and setting an unreadable file aside. Failures
// that stop a write throw RegistryError with a message naming the file and the system's reason.
#include <sys/types.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dravik::registry {

// A settings file larger than this is refused without being read: it is not one this program
// wrote, and reading it whole would stall the window and take its size in memory.
inline constexpr off_t kMaxStoreSize = off_t{64} * 1024 * 1024;

// Tells whether the file changed since it was read: a replaced file has a new inode, a file
// edited in place a new size or time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::timespec modified{};
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool operator==(const FileIdentity &other) const;
};

struct StoreSnapshot {
    enum class State {
        Missing, // no file: an empty store
        Read,    // bytes hold the file
        Refused, // something is there that must be left alone (reason): not a plain file, too
                 // large, not readable
        Failed,  // reading failed for a passing cause (out of descriptors or memory)
    };
    State state = State::Missing;
    std::optional<FileIdentity> identity;
    std::string bytes;
    std::string reason; // for Refused, a phrase such as "is a directory, not a settings file"
};

// nullopt when there is no file (or it cannot even be looked at). Never follows a link.
std::optional<FileIdentity> statStore(const std::string &path);

// Never blocks: a FIFO or device is refused after a look, without being opened.
StoreSnapshot readStore(const std::string &path);
// The same, handing the bytes to piece as they are read instead of keeping them: bytes stays
// empty. Pieces already handed on are void unless the state is Read.
StoreSnapshot readStore(const std::string &path,
                        const std::function<void(std::string_view)> &piece);

// Reads a plain file of a size that may be read, handing its bytes to piece as they come
// without holding them, for a writer that only needs to know whether the file is as it was.
// Gives its identity, or nullopt when readStore would not give State::Read.
std::optional<FileIdentity> readStoreInPieces(const std::string &path,
                                              const std::function<void(std::string_view)> &piece);

// Why a save must not replace what is at path (as for Refused), or "" for no file or a
// plain file of a size that may be read.
std::string refusalOf(const std::string &path);

// Writes a fresh temp file "<store>.tmp-XXXXXX" beside the store, syncs it, renames it over
// the store and syncs the directory. On failure the previous file stays whole and the temp
// file is removed. Call under StoreLock; it also removes temp files this user's killed
// writers left. replaced: the file being replaced, whose owner, group and mode the new one
// keeps where this process may give them (one this process may not write is refused, as
// writing it in place would be); a new store is for its owner only.
// produce hands the new content to its sink in pieces, so that it need not be held whole.
using StoreSink = std::function<void(std::string_view)>;
FileIdentity replaceStore(const std::string &path,
                          const std::function<void(const StoreSink &)> &produce,
                          const std::optional<FileIdentity> &replaced);

// Makes the file already in place durable, for a commit that would write the same bytes.
void syncStore(const std::string &path);

// Renames the store to "<store>.unreadable-<local time>" (with "-2", "-3"... if that exists),
// never replacing another file, provided it still is the plain file of identity `expected`;
// the rename is checked to have moved that very file. Call under StoreLock. Gives the new
// name, or "" when the file has gone or changed meanwhile; throws RegistryError when the
// rename fails.
std::string setStoreAside(const std::string &path, const FileIdentity &expected);

} // namespace dravik::registry
