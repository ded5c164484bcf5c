#include "platform/registry/RegistryState.h"

#include "platform/registry/KeyNames.h"
#include "platform/registry/PosixFiles.h"
#include "platform/registry/RegFormat.h"
#include "platform/registry/Registry.h"
#include "platform/registry/StoreLock.h"
#include "platform/registry/StorePath.h"

#include <optional>

#include <mutex>
#include <utility>

namespace dravik::registry::detail {

void applyChange(const Change &change, RegDocument &doc) {
    switch (change.kind) {
    case Change::Kind::CreateKey:
        doc.ensure(change.key);
        break;
    case Change::Kind::Write:
        doc.ensure(change.key).set(change.name, true, change.value);
        break;
    case Change::Kind::Delete:
        if (RegKey *key = doc.find(change.key))
            key->erase(change.name);
        break;
    case Change::Kind::DeleteContaining:
        if (RegKey *key = doc.find(change.key))
            key->eraseContaining(change.name);
        break;
    }
}

void applyPending(RegistryState &state) {
    for (; state.applied < state.pending.size(); ++state.applied)
        applyChange(state.pending[state.applied], state.doc.edit());
}

void applyPendingFor(RegistryState &state, const KeyPath &key, const std::string *name) {
    if (state.applied == state.pending.size())
        return;
    const std::string folded = foldCase(joinKeyPath(key));
    const std::string foldedName = name ? foldCase(*name) : std::string();
    for (std::size_t i = state.applied; i < state.pending.size(); ++i) {
        const Change &change = state.pending[i];
        // Making a key changes none of its values.
        if (change.kind == Change::Kind::CreateKey || foldCase(joinKeyPath(change.key)) != folded)
            continue;
        if (!name || change.kind == Change::Kind::DeleteContaining ||
            foldCase(change.name) == foldedName) {
            applyPending(state);
            return;
        }
    }
}

bool pendingMakes(const RegistryState &state, const KeyPath &key) {
    // A key is made by creating it, by writing a value into it, or by either below it.
    const std::string folded = foldCase(joinKeyPath(key));
    for (std::size_t i = state.applied; i < state.pending.size(); ++i) {
        const Change &change = state.pending[i];
        if (change.kind != Change::Kind::CreateKey && change.kind != Change::Kind::Write)
            continue;
        const std::string changed = foldCase(joinKeyPath(change.key));
        if (changed == folded || (changed.size() > folded.size() && changed.starts_with(folded) &&
                                  changed[folded.size()] == '\\'))
            return true;
    }
    return false;
}

void ContentStamper::add(std::string_view bytes) {
    // Two unrelated hashes of the bytes (FNV-1a and a polynomial one), computed side by side.
    std::uint64_t fnv = fnv_;
    std::uint64_t poly = poly_;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        fnv = (fnv ^ byte) * 1099511628211ull;
        poly = (poly + byte + 1) * 0x9E3779B97F4A7C15ull;
    }
    fnv_ = fnv;
    poly_ = poly;
    size_ += bytes.size();
}

ContentStamp stampOf(std::string_view bytes) {
    ContentStamper stamper;
    stamper.add(bytes);
    return stamper.stamp();
}

namespace {

// The document of the file last read or written by this process, for every object that
// meets the file unchanged.
struct LastDocument {
    std::mutex mutex;
    std::string file;
    FileIdentity identity;
    ContentStamp content;
    std::shared_ptr<RegDocument> doc;
};

// Never destroyed: the save queue's writer thread may still use it while the process ends.
LastDocument &lastDocument() {
    static LastDocument *const last = new LastDocument;
    return *last;
}

} // namespace

RegDocument &SharedDocument::edit() {
    if (doc_.use_count() > 1) {
        LastDocument &last = lastDocument();
        std::lock_guard lock(last.mutex);
        if (last.doc == doc_)
            last.doc.reset();
        if (doc_.use_count() > 1)
            doc_ = std::make_shared<RegDocument>(*doc_);
    }
    return *doc_;
}

namespace {

// The document kept for the file is stale once the file is read anew: let it go before the
// new one is parsed, or a store near the cap would be held twice.
void forgetLast(const std::string &file) {
    LastDocument &last = lastDocument();
    std::lock_guard lock(last.mutex);
    if (last.file == file)
        last.doc.reset();
}

void remember(const std::string &file, const FileIdentity &identity, const ContentStamp &content,
              const SharedDocument &doc) {
    LastDocument &last = lastDocument();
    std::lock_guard lock(last.mutex);
    last.file = file;
    last.identity = identity;
    last.content = content;
    last.doc = doc.share();
}

// The content a document stands for while its commit is being written: no file's. Readers
// take such a document (the store as this process is making it); writers never do.
constexpr ContentStamp kBeingWritten{~std::size_t{0}, 0, 0};

// While it is written, the document of a commit serves the readers of the file it replaces:
// the one they would take otherwise was changed into it, and reading the file again would
// take seconds and its size in memory a second time for a store near the cap.
void rememberWhileWritten(const std::string &file, const std::optional<FileIdentity> &identity,
                          const SharedDocument &doc) {
    if (identity)
        remember(file, *identity, kBeingWritten, doc);
}

void forgetIfWritten(const std::string &file, const SharedDocument &doc) {
    LastDocument &last = lastDocument();
    std::lock_guard lock(last.mutex);
    if (last.file == file && last.doc == doc.share() && last.content == kBeingWritten)
        last.doc.reset();
}

constexpr const char *kLeftAlone =
    " It is left as it is: the settings start on their defaults and nothing is saved there.";

// The store path, and where its link leads when it is one.
std::string named(const std::string &path, const std::string &file) {
    return path == file ? inQuotes(path) : inQuotes(path) + " (leading to " + inQuotes(file) + ")";
}

std::string linkRefused(const StoreTarget &target) {
    return "The settings file " + target.refusal + "." + kLeftAlone;
}

// Reads the store into state.doc unless the file is unchanged since it was last read, then
// replays the pending changes. With holdsLock the caller is about to write: a file that
// cannot be read must then be set aside first, or the write is refused.
class Sync {
public:
    Sync(const std::string &path, const StoreTarget &target, RegistryState &state, bool holdsLock)
        : path_(path), file_(target.file), state_(state), holdsLock_(holdsLock) {
        if (!target.refusal.empty())
            linkRefusal_ = linkRefused(target);
    }

    void run() {
        if (!linkRefusal_.empty()) {
            // Whatever the link leads to is not looked at.
            const auto link = statStore(file_);
            if (state_.synced && link == state_.identity && state_.fileUnusable)
                return;
            startEmpty(link);
            keepUnusable(linkRefusal_);
            finish();
            return;
        }
        if (!holdsLock_) {
            // Reads trust the file's identity; at worst they see a change a little late.
            const auto now = statStore(file_);
            if (state_.synced && now == state_.identity)
                return; // unchanged (an unusable file was reported when it was first met)
            if (now && takeLast(*now, nullptr))
                return;
        }
        if (holdsLock_) {
            // A writer that finds the file as it knows it need not hold its bytes beside the
            // document: they are read in pieces for their stamp first.
            ContentStamper stamper;
            const auto identity = readStoreInPieces(
                file_, [&stamper](std::string_view piece) { stamper.add(piece); });
            if (identity) {
                const ContentStamp stamp = stamper.stamp();
                if (state_.synced && !state_.fileUnusable && state_.content == stamp) {
                    state_.identity = identity;
                    return;
                }
                if (takeLast(*identity, &stamp))
                    return;
            }
        }
        // A file replaced while it was being set aside is read again: the lock holder would
        // otherwise write over the replacement.
        for (int attempt = 1;; ++attempt) {
            // The file is parsed as it is read: its bytes are never held beside the document.
            // The document it replaces goes when the first piece comes, so that a store near
            // the cap is never held twice.
            ContentStamper stamper;
            std::optional<RegTextParser> parser;
            StoreSnapshot snap =
                readStore(file_, [this, &stamper, &parser](std::string_view piece) {
                    if (!parser) {
                        startEmpty(state_.identity);
                        forgetLast(file_);
                        parser.emplace();
                    }
                    stamper.add(piece);
                    parser->add(piece);
                });
            const std::optional<ContentStamp> stamp = snap.state == StoreSnapshot::State::Read
                                                          ? std::optional(stamper.stamp())
                                                          : std::nullopt;
            // A writer compares the content itself: timestamps are coarse and inode numbers
            // are reused, so another writer's commit could otherwise pass unnoticed and be lost.
            // (Only while the document is still the one it had.)
            if (attempt == 1 && !parser && holdsLock_ && state_.synced && !state_.fileUnusable &&
                sameContent(snap, stamp)) {
                state_.identity = snap.identity;
                return;
            }
            ParseResult parsed = parser ? parser->finish() : ParseResult{};
            parser.reset();
            if (load(snap, stamp, std::move(parsed)))
                break;
            if (attempt == 3) {
                if (holdsLock_)
                    throw RegistryError("The settings could not be saved to " + inQuotes(path_) +
                                        ": the file keeps changing while it is read.");
                break;
            }
        }
        finish();
    }

private:
    // Takes the document another object read or wrote from the file as it is now: same
    // identity and, where the bytes are at hand, same content.
    bool takeLast(const FileIdentity &identity, const ContentStamp *content) {
        LastDocument &last = lastDocument();
        {
            std::lock_guard lock(last.mutex);
            if (!last.doc || last.file != file_ || !(last.identity == identity) ||
                (content && !(last.content == *content)))
                return false;
            state_.doc = SharedDocument(last.doc);
            state_.content = last.content;
        }
        state_.identity = identity;
        state_.fileUnusable = false;
        finish();
        return true;
    }

    void startEmpty(const std::optional<FileIdentity> &identity) {
        state_.doc = SharedDocument();
        state_.identity = identity;
        state_.fileUnusable = false;
        state_.content.reset();
    }

    // The document is the file's now: the pending changes go in when they are needed.
    void finish() {
        state_.applied = 0;
        state_.synced = true;
    }

    // Makes state.doc the snapshot's content, parsed as it was read. False when the file was
    // replaced while it was being set aside.
    bool load(const StoreSnapshot &snap, const std::optional<ContentStamp> &stamp,
              ParseResult parsed) {
        startEmpty(snap.identity);
        forgetLast(file_);
        switch (snap.state) {
        case StoreSnapshot::State::Missing:
            break;
        case StoreSnapshot::State::Read:
            state_.doc = SharedDocument(std::make_shared<RegDocument>(std::move(parsed.document)));
            if (!parsed.error) {
                state_.content = stamp;
                remember(file_, *snap.identity, *state_.content, state_.doc);
            } else {
                // What parsed before the bad line is used; the file itself is kept whole.
                return setAside(snap, *parsed.error);
            }
            break;
        case StoreSnapshot::State::Refused:
            keepUnusable("The settings file " + named(path_, file_) + " " + snap.reason + "." +
                         kLeftAlone);
            break;
        case StoreSnapshot::State::Failed:
            // Not this file's fault: the next access reads it again.
            state_.identity.reset();
            keepUnusable("The settings file " + named(path_, file_) + " could not be read (" +
                         snap.reason + "). It is left as it is and the settings start empty.");
            break;
        }
        return true;
    }

    bool sameContent(const StoreSnapshot &snap, const std::optional<ContentStamp> &stamp) const {
        if (snap.state == StoreSnapshot::State::Missing)
            return !state_.content;
        return stamp && state_.content == stamp;
    }

    // A file that does not parse: set it aside so that nothing overwrites it. False when it
    // was replaced meanwhile.
    bool setAside(const StoreSnapshot &snap, const ParseError &error) {
        const std::string what = "The settings file " + named(path_, file_) +
                                 " cannot be read at line " + std::to_string(error.line) + ": " +
                                 error.reason + ". What came before that line is used";
        std::string asideName;
        try {
            if (holdsLock_) {
                asideName = setStoreAside(file_, *snap.identity);
            } else {
                StoreLock lock(file_);
                asideName = setStoreAside(file_, *snap.identity);
            }
        } catch (const RegistryError &e) {
            keepUnusable(what + ", but the file could not be set aside (" + e.what() +
                         "), so it is left as it is and nothing is saved there.");
            return true;
        }
        state_.identity.reset();
        if (asideName.empty())
            return false;
        state_.problems.push_back(what +
                                  " and the rest of it was ignored; the whole file was kept as " +
                                  inQuotes(asideName) + ".");
        return true;
    }

    // Something at the store path that must stay as it is: told once, and no write over it.
    void keepUnusable(const std::string &message) {
        state_.fileUnusable = true;
        if (holdsLock_)
            throw RegistryError(message);
        if (state_.reportedUnusable != message) {
            state_.reportedUnusable = message;
            state_.problems.push_back(message);
        }
    }

    const std::string &path_;
    std::string file_;
    std::string linkRefusal_;
    RegistryState &state_;
    bool holdsLock_;
};

// Unsaved changes are dropped, and what is read from here on is the file as it is. The caller
// tells the cause; the read need not tell it again.
void dropPending(const std::string &path, RegistryState &state, const std::string &cause) {
    state.pending.clear();
    state.applied = 0;
    state.synced = false;
    state.reportedUnusable = cause;
    Sync(path, resolveStorePath(path), state, false).run();
}

} // namespace

void syncWithFile(const std::string &path, RegistryState &state) {
    Sync(path, resolveStorePath(path), state, false).run();
}

void commitPending(const std::string &path, RegistryState &state,
                   std::chrono::milliseconds lockWait, bool keepWhenBusy) {
    if (state.pending.empty() || state.deferred)
        return;
    const StoreTarget target = resolveStorePath(path);
    const std::string &file = target.file;
    try {
        // Nothing is made beside what must be left alone, not even a lock file.
        if (!target.refusal.empty())
            throw RegistryError(linkRefused(target));
        if (const std::string why = refusalOf(file); !why.empty())
            throw RegistryError("The settings file " + named(path, file) + " " + why + "." +
                                kLeftAlone);
        makeParentDirectories(file);
        StoreLock lock(file, lockWait);
        Sync(path, target, state, true).run();
        applyPending(state);
        rememberWhileWritten(file, state.identity, state.doc);
        // The text is made twice rather than held whole: once for its stamp and, when it
        // differs from the file's, once more straight into the new file.
        const RegDocument &doc = state.doc.get();
        ContentStamper stamper;
        formatRegText(doc, [&stamper](std::string_view piece) { stamper.add(piece); });
        const ContentStamp written = stamper.stamp();
        if (state.content == written) {
            // A save of what is stored already (the usual full save): no rewrite.
            syncStore(file);
            if (state.identity)
                remember(file, *state.identity, written, state.doc);
        } else {
            // After the sync, identity is that of the file now in place, if there is one.
            state.identity = replaceStore(
                file, [&doc](const StoreSink &sink) { formatRegText(doc, sink); }, state.identity);
            state.content = written;
            remember(file, *state.identity, written, state.doc);
        }
        state.pending.clear();
        state.applied = 0;
    } catch (const StoreBusy &e) {
        // Nothing was read or written yet: the changes can wait for the next try.
        if (keepWhenBusy)
            throw;
        dropPending(path, state, e.what());
        throw;
    } catch (const RegistryError &e) {
        forgetIfWritten(file, state.doc);
        dropPending(path, state, e.what());
        throw;
    }
}

} // namespace dravik::registry::detail
