#pragma once
// A stand-in for the Windows registry: one file in the registry's text export format
// ("Windows Registry Editor Version 5.00"), UTF-8. Standard library only.
//
// Shaped like the framework's registry class: choose a root, test/create/open keys, read and
// write string values, list value names, delete values, close. Lazy writing is off: closing a
// key that changed commits it to disk at once (temp file, fsync, rename, under an exclusive
// lock, merging with what other writers committed meanwhile), unless commits are deferred to
// make several keys' changes one commit.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dravik::registry {

namespace detail {
struct RegistryState;
struct Change;
} // namespace detail

enum class RootKey { LocalMachine, CurrentUser };

// A refused operation: a key that cannot be created, a commit that failed.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A commit that could not have the store's lock in time: another program holds it.
class StoreBusy : public RegistryError {
public:
    using RegistryError::RegistryError;
};

enum class ValueKind { Missing, String, Other };

// Where the store lives: $DRAVIK_REGISTRY if set, else $XDG_CONFIG_HOME/dravik/registry.reg
// (~/.config/dravik/registry.reg).
std::string defaultStorePath();

class Registry {
public:
    // Opens the store at path (defaultStorePath() when empty). Loading happens lazily. A file
    // that does not parse is set aside (renamed to "<name>.unreadable-<time>"), what parsed
    // before its first bad line is used, and it is reported through takeProblems(). Anything
    // else that is not a store to read and replace (a directory, device, FIFO or socket, a
    // file over 64 MB or one that cannot be read, a link another user planted in a shared
    // folder) is left alone and reported; work goes on from an empty store and every commit
    // fails with that cause. A path that is a link is followed: saves replace its target and
    // keep the link. A new store is 0600; an existing one keeps its owner, group and mode,
    // and one its owner made read-only is not replaced.
    explicit Registry(std::string path = {}, RootKey root = RootKey::LocalMachine);
    ~Registry(); // closes an open key; a failing commit here can only be written to stderr
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    void setRootKey(RootKey root);
    const std::string &path() const { return path_; }

    // Key paths are relative to the root (never to the open key); names are case-insensitive,
    // case-preserving, and a run of backslashes is one separator. openKey first closes the key
    // that is open; setRootKey does too.
    bool keyExists(const std::string &key);
    void createKey(const std::string &key);               // commits at once; throws RegistryError
    bool openKey(const std::string &key, bool canCreate); // throws RegistryError if creating fails
    bool hasOpenKey() const;

    // Of the open key. readString gives "" for a missing value and for a value that is not a
    // string (valueKind tells them apart).
    std::string readString(const std::string &name);
    ValueKind valueKind(const std::string &name);
    void writeString(const std::string &name,
                     const std::string &value); // throws without an open key
    std::vector<std::string> valueNames();      // in the order first written
    bool deleteValue(const std::string &name);
    // Every value of the open key whose name contains part (in any case, as names are), as the file
    // holds them when the change is committed. Throws without an open key.
    void deleteValuesContaining(const std::string &part);
    void closeKey(); // commits if the key changed; throws RegistryError on a failed write

    // From now on creating keys and closing changed keys only records the changes; commit()
    // writes all of them as one commit (or none of them, throwing RegistryError) and ends the
    // deferral. The end of the object commits too.
    void deferCommits();
    void commit();

    // For the save queue, which commits on a thread of its own: the deferred changes (with
    // the document they apply to when no file holds it), no longer this object's to commit.
    // The object starts afresh: a later read reads the store again.
    std::unique_ptr<detail::RegistryState> handOver();

    // Notices that did not stop the operation (a corrupt file set aside), each naming the
    // file and, where known, the line. Cleared by reading them.
    std::vector<std::string> takeProblems();

private:
    std::string path_;
    RootKey root_;
    std::unique_ptr<detail::RegistryState> state_;
};

} // namespace dravik::registry
