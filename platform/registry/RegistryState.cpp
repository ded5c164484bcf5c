#include "platform/registry/RegistryState.h"

#include "platform/registry/RegFormat.h"
#include "platform/registry/Registry.h"

#include <utility>

namespace dravik::registry::detail {

void applyChange(const Change &change, RegDocument &doc) {
    switch (change.kind) {
    case Change::Kind::CreateKey:
        doc.ensure(change.key);
        break;
    case Change::Kind::Write:
        doc.ensure(change.key).set(RegValue{change.name, true, change.value, {}});
        break;
    case Change::Kind::Delete:
        if (RegKey *key = doc.find(change.key))
            key->erase(change.name);
        break;
    }
}

namespace {

std::string inQuotes(const std::string &path) { return "\"" + path + "\""; }

// Reads the store into state.doc unless the file is unchanged since it was last read, then
// replays the pending changes. With holdsLock the caller is about to write: a file that
// cannot be read must then be set aside first, or the write is refused; path is then the
// file itself, a link resolved.
class Sync {
public:
    Sync(const std::string &path, RegistryState &state, bool holdsLock)
        : path_(path), state_(state), holdsLock_(holdsLock) {}

    void run() {
        if (!holdsLock_) {
            // Reads trust the file's identity; at worst they see a change a little late.
            const auto current = statStore(path_);
            if (state_.synced && current == state_.identity)
                return; // unchanged (an unusable file was reported when it was first met)
        }
        // A file replaced while it was being set aside is read again: the lock holder would
        // otherwise write over the replacement with an empty store.
        for (int attempt = 1;; ++attempt) {
            StoreSnapshot snap = readStore(path_);
            // A writer compares the content itself: timestamps are coarse and inode numbers
            // are reused, so another writer's commit could otherwise pass unnoticed and be lost.
            // (Only at first: a failed attempt has emptied state.doc.)
            if (attempt == 1 && holdsLock_ && state_.synced && !state_.fileUnusable &&
                sameContent(snap)) {
                state_.identity = snap.identity;
                return;
            }
            if (load(snap))
                break;
            if (attempt == 3) {
                if (holdsLock_)
                    throw RegistryError("The settings could not be saved to " + inQuotes(path_) +
                                        ": the file keeps changing while it is read.");
                break;
            }
        }
        for (const Change &change : state_.pending)
            applyChange(change, state_.doc);
        state_.synced = true;
    }

private:
    // Makes state.doc the snapshot's content. False when the file was replaced while it was
    // being set aside.
    bool load(StoreSnapshot &snap) {
        state_.doc = RegDocument();
        state_.identity = snap.identity;
        state_.fileUnusable = false;
        state_.content.reset();
        switch (snap.state) {
        case StoreSnapshot::State::Missing:
            break;
        case StoreSnapshot::State::Read:
            if (ParseResult parsed = parseRegText(snap.bytes); !parsed.error) {
                state_.doc = std::move(parsed.document);
                state_.content = std::move(snap.bytes);
            } else {
                return unusable(snap, "line " + std::to_string(parsed.error->line) + ": " +
                                          parsed.error->reason);
            }
            break;
        case StoreSnapshot::State::Unreadable:
            return unusable(snap, snap.reason);
        case StoreSnapshot::State::Failed:
            // Not this file's fault: the next access reads it again.
            state_.identity.reset();
            keepUnusable("could not be read (" + snap.reason + ")");
            break;
        }
        return true;
    }

    bool sameContent(const StoreSnapshot &snap) const {
        if (snap.state == StoreSnapshot::State::Missing)
            return !state_.content;
        return snap.state == StoreSnapshot::State::Read && state_.content == snap.bytes;
    }

    // A file that is not a store: set it aside so that nothing overwrites it. False when it
    // was replaced meanwhile.
    bool unusable(const StoreSnapshot &snap, const std::string &what) {
        std::string asideName;
        try {
            if (holdsLock_) {
                asideName = setStoreAside(path_, snap.identity);
            } else {
                // Reads go through a link as it is; setting aside needs the file it leads to.
                const std::string file = resolveStorePath(path_);
                StoreLock lock(file);
                asideName = setStoreAside(file, snap.identity);
            }
        } catch (const RegistryError &e) {
            keepUnusable("is not readable (" + what + ") and could not be set aside: " + e.what());
            return true;
        }
        state_.identity.reset();
        if (asideName.empty())
            return false;
        state_.problems.push_back("The settings file " + inQuotes(path_) + " is not readable (" +
                                  what + "). It was kept as " + inQuotes(asideName) +
                                  " and the settings start empty.");
        return true;
    }

    void keepUnusable(const std::string &what) {
        state_.fileUnusable = true;
        const std::string message = "The settings file " + inQuotes(path_) + " " + what +
                                    ". It is left as it is and the settings start empty.";
        if (holdsLock_)
            throw RegistryError(message + " Nothing was saved.");
        if (state_.reportedUnusable != message) {
            state_.reportedUnusable = message;
            state_.problems.push_back(message);
        }
    }

    const std::string &path_;
    RegistryState &state_;
    bool holdsLock_;
};

} // namespace

void syncWithFile(const std::string &path, RegistryState &state) { Sync(path, state, false).run(); }

void commitPending(const std::string &path, RegistryState &state) {
    if (state.pending.empty())
        return;
    const std::string file = resolveStorePath(path);
    try {
        makeParentDirectories(file);
        StoreLock lock(file);
        Sync(file, state, true).run();
        std::string bytes = formatRegText(state.doc);
        if (state.content == bytes) {
            // A save of what is stored already (the usual full save): no rewrite.
            syncStore(file);
        } else {
            // After the sync, identity is that of the file now in place, if there is one.
            const auto keepMode =
                state.identity ? std::optional(state.identity->mode) : std::nullopt;
            state.identity = replaceStore(file, bytes, keepMode);
            state.content = std::move(bytes);
        }
        state.pending.clear();
    } catch (const RegistryError &) {
        // Unsaved changes are dropped, and what is read from here on is the file as it is.
        state.pending.clear();
        state.synced = false;
        Sync(file, state, false).run();
        throw;
    }
}

} // namespace dravik::registry::detail
