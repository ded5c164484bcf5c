#pragma once
// What one Registry object holds between calls, and the two steps that meet the file: bringing
// the content up to date with the disk, and committing this object's changes onto it.
#include "platform/registry/RegDocument.h"
#include "platform/registry/StoreFile.h"
#include "platform/registry/StoreLock.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dravik::registry::detail {

using KeyPath = std::vector<std::string>; // from the root, e.g. {"HKEY_LOCAL_MACHINE", ...}

// One change this object made. Commits replay them onto the file as it is on disk then, so
// that what other writers committed meanwhile survives.
struct Change {
    // DeleteContaining: every value whose name contains `name`, in any case.
    enum class Kind { CreateKey, Write, Delete, DeleteContaining };
    Kind kind;
    KeyPath key;
    std::string name;
    std::string value;
};

void applyChange(const Change &change, RegDocument &doc);

struct RegistryState;

// Puts the pending changes not in state.doc yet into it.
void applyPending(RegistryState &state);
// The same, only if one of them changes what a read of key's value name (or, without a name,
// of the key's list of values) would see.
void applyPendingFor(RegistryState &state, const KeyPath &key, const std::string *name);
// Whether a pending change not in state.doc yet makes key exist.
bool pendingMakes(const RegistryState &state, const KeyPath &key);

// What identifies a file's bytes without keeping them: a store may be tens of megabytes.
struct ContentStamp {
    std::size_t size = 0;
    std::uint64_t fnv = 0;
    std::uint64_t poly = 0;
    bool operator==(const ContentStamp &) const = default;
};
// Builds the stamp of bytes given in pieces: the same as of the pieces joined.
class ContentStamper {
public:
    void add(std::string_view bytes);
    ContentStamp stamp() const { return ContentStamp{size_, fnv_, poly_}; }

private:
    std::size_t size_ = 0;
    std::uint64_t fnv_ = 14695981039346656037ull;
    std::uint64_t poly_ = 0;
};
ContentStamp stampOf(std::string_view bytes);

// A document shared by every object that read the same file, copied by the first that
// changes it: each Registry object reads the store, and parsing a big one again for each
// would cost seconds and its size in memory every time.
class SharedDocument {
public:
    SharedDocument() : doc_(std::make_shared<RegDocument>()) {}
    explicit SharedDocument(std::shared_ptr<RegDocument> doc) : doc_(std::move(doc)) {}
    const RegDocument &get() const { return *doc_; }
    // Copies it only if another object holds it too: the one kept for others to take is let
    // go of first.
    RegDocument &edit();
    const std::shared_ptr<RegDocument> &share() const { return doc_; }

private:
    std::shared_ptr<RegDocument> doc_;
};

struct RegistryState {
    SharedDocument doc;          // the file as last read or written, plus `applied` of `pending`
    std::vector<Change> pending; // not yet committed
    // How many of pending doc holds. The others are put in only when a read needs them or
    // the commit is made: a save that only writes never copies or holds a document.
    std::size_t applied = 0;
    bool synced = false;
    std::optional<FileIdentity> identity; // of the file `doc` came from; none: no file
    bool fileUnusable = false;            // the file could not be read and is still in place
    std::optional<ContentStamp> content;  // of the bytes `doc` was parsed from; none: no file
    std::optional<KeyPath> openKey;
    std::vector<std::string> problems;
    std::string reportedUnusable; // said once, though every later access meets it again
    bool deferred = false;        // commits wait for Registry::commit()
};

// Reads the file into state.doc unless it is unchanged since it was last read, then replays
// the pending changes. A file that does not parse is set aside (what parsed before the bad
// line is used) and reported in problems; anything else that must not be touched (not a plain
// file, too large, a link not to be followed) is left in place, reported, and makes every
// commit fail.
void syncWithFile(const std::string &path, RegistryState &state);

// Under the writers' lock: re-reads the file, replays the pending changes onto it and replaces
// it. Throws RegistryError when that fails; the pending changes are dropped either way.
// Does nothing while commits are deferred.
// lockWait: how long to wait for another writer (StoreBusy after that).
// keepWhenBusy: when the lock is not had in time, the pending changes are kept and
// the state is as before (StoreBusy is thrown either way).
void commitPending(const std::string &path, RegistryState &state,
                   std::chrono::milliseconds lockWait = kLockDeadline, bool keepWhenBusy = false);

} // namespace dravik::registry::detail
