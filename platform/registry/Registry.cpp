#include "platform/registry/Registry.h"

#include "platform/registry/KeyNames.h"
#include "platform/registry/RegistryState.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace dravik::registry {

using detail::Change;
using detail::KeyPath;
using detail::RegistryState;

namespace {

const char *rootName(RootKey root) {
    return root == RootKey::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

// A section line cannot hold these.
bool isStorableKeyName(const std::string &key) {
    return key.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::string inQuotes(const std::string &path) { return "\"" + path + "\""; }

RegistryError unstorableKey(const std::string &key) {
    return RegistryError("The key " + inQuotes(key) +
                         " cannot be created: its name holds a line break or NUL.");
}

KeyPath fullPath(RootKey root, const std::string &key) {
    KeyPath path = splitKeyPath(key);
    path.insert(path.begin(), rootName(root));
    return path;
}

// A key opened for writing alone has not read the store yet: the first read does. name: the
// value to be read, or none for all of them.
void readyToRead(const std::string &path, RegistryState &state, const std::string *name) {
    if (!state.synced)
        syncWithFile(path, state);
    if (state.openKey)
        detail::applyPendingFor(state, *state.openKey, name);
}

bool keyThere(const RegistryState &state, const KeyPath &path) {
    return state.doc.get().exists(path) || detail::pendingMakes(state, path);
}

const RegValue *findValue(const RegistryState &state, const std::string &name) {
    if (!state.openKey)
        return nullptr;
    const RegKey *key = state.doc.get().find(*state.openKey);
    return key ? key->find(name) : nullptr;
}

// The document takes the change when a read needs it (see applyPendingFor).
void record(RegistryState &state, Change change) { state.pending.push_back(std::move(change)); }

} // namespace

std::string defaultStorePath() {
    if (const char *explicitPath = std::getenv("DRAVIK_REGISTRY"); explicitPath && *explicitPath)
        return explicitPath;
    // A relative XDG_CONFIG_HOME is invalid and to be ignored.
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/dravik/registry.reg";
    std::string home;
    if (const char *envHome = std::getenv("HOME"); envHome && *envHome)
        home = envHome;
    else if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir)
        home = user->pw_dir;
    return home + "/.config/dravik/registry.reg";
}

Registry::Registry(std::string path, RootKey root)
    : path_(path.empty() ? defaultStorePath() : std::move(path)), root_(root),
      state_(std::make_unique<RegistryState>()) {
    // Later writes go beside the file even if the working directory changes.
    std::error_code error;
    if (auto absolute = std::filesystem::absolute(path_, error); !error)
        path_ = absolute.string();
}

Registry::~Registry() {
    try {
        state_->deferred = false;
        closeKey();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void Registry::setRootKey(RootKey root) {
    closeKey();
    root_ = root;
}

bool Registry::keyExists(const std::string &key) {
    syncWithFile(path_, *state_);
    if (!isStorableKeyName(key))
        return false;
    return keyThere(*state_, fullPath(root_, key));
}

void Registry::createKey(const std::string &key) {
    if (!isStorableKeyName(key))
        throw unstorableKey(key);
    KeyPath path = fullPath(root_, key);
    if (state_->deferred) {
        // Made again if it exists, which changes nothing: a save that only writes need not
        // read the store on the caller's thread.
        record(*state_, Change{Change::Kind::CreateKey, std::move(path), {}, {}});
        return;
    }
    syncWithFile(path_, *state_);
    if (!keyThere(*state_, path))
        record(*state_, Change{Change::Kind::CreateKey, std::move(path), {}, {}});
    commitPending(path_, *state_);
}

bool Registry::openKey(const std::string &key, bool canCreate) {
    closeKey();
    if (!isStorableKeyName(key)) {
        if (canCreate)
            throw unstorableKey(key);
        return false;
    }
    KeyPath path = fullPath(root_, key);
    if (canCreate && state_->deferred) {
        record(*state_, Change{Change::Kind::CreateKey, path, {}, {}}); // as createKey
        state_->openKey = std::move(path);
        return true;
    }
    syncWithFile(path_, *state_);
    if (!keyThere(*state_, path)) {
        if (!canCreate)
            return false;
        record(*state_, Change{Change::Kind::CreateKey, path, {}, {}});
        commitPending(path_, *state_);
    }
    state_->openKey = std::move(path);
    return true;
}

bool Registry::hasOpenKey() const { return state_->openKey.has_value(); }

std::string Registry::readString(const std::string &name) {
    readyToRead(path_, *state_, &name);
    const RegValue *value = findValue(*state_, name);
    return value && value->isString() ? std::string(value->data()) : std::string();
}

ValueKind Registry::valueKind(const std::string &name) {
    readyToRead(path_, *state_, &name);
    const RegValue *value = findValue(*state_, name);
    if (!value)
        return ValueKind::Missing;
    return value->isString() ? ValueKind::String : ValueKind::Other;
}

void Registry::writeString(const std::string &name, const std::string &value) {
    if (!state_->openKey)
        throw RegistryError("The value " + inQuotes(name) + " cannot be written: no key is open.");
    record(*state_, Change{Change::Kind::Write, *state_->openKey, name, value});
}

std::vector<std::string> Registry::valueNames() {
    std::vector<std::string> names;
    readyToRead(path_, *state_, nullptr);
    if (const RegKey *key = state_->openKey ? state_->doc.get().find(*state_->openKey) : nullptr) {
        names.reserve(key->values().size());
        for (const RegValue &value : key->values())
            names.emplace_back(value.name());
    }
    return names;
}

bool Registry::deleteValue(const std::string &name) {
    readyToRead(path_, *state_, &name);
    if (!findValue(*state_, name))
        return false;
    record(*state_, Change{Change::Kind::Delete, *state_->openKey, name, {}});
    return true;
}

void Registry::deleteValuesContaining(const std::string &part) {
    if (!state_->openKey)
        throw RegistryError("The values containing " + inQuotes(part) +
                            " cannot be deleted: no key is open.");
    record(*state_, Change{Change::Kind::DeleteContaining, *state_->openKey, part, {}});
}

void Registry::closeKey() {
    state_->openKey.reset();
    commitPending(path_, *state_);
}

void Registry::deferCommits() { state_->deferred = true; }

void Registry::commit() {
    state_->deferred = false;
    commitPending(path_, *state_);
}

std::unique_ptr<RegistryState> Registry::handOver() {
    auto out = std::make_unique<RegistryState>();
    out->pending = std::move(state_->pending);
    out->problems = std::move(state_->problems);
    // A document no file holds (what parsed of one set aside, or none) goes with the changes.
    // One read from the file is not held here any longer: the writer takes it as the file
    // has it, and a document held by two would be copied to be changed.
    if (state_->synced && !state_->content && !state_->fileUnusable) {
        out->doc = state_->doc;
        out->applied = state_->applied;
        out->identity = state_->identity;
        out->synced = true;
    }
    *state_ = RegistryState{};
    return out;
}

std::vector<std::string> Registry::takeProblems() {
    syncWithFile(path_, *state_);
    return std::exchange(state_->problems, {});
}

} // namespace dravik::registry
