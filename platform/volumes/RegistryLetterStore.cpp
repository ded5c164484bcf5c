#include "platform/volumes/RegistryLetterStore.h"

#include "platform/registry/Registry.h"
#include "platform/registry/SaveQueue.h"

#include <sys/stat.h>

#include <charconv>
#include <utility>

namespace dravik::volumes {

using registry::Registry;
using registry::RegistryError;

RegistryLetterStore::RegistryLetterStore(std::string path)
    : path_(path.empty() ? registry::defaultStorePath() : std::move(path)) {}

namespace {

// A store that cannot be written (read-only, full) fails the same way at every change: told
// once, until a save works again. The table lives on in memory.
template <class Told>
void note(Told &told, const registry::SaveOutcome &outcome) {
    std::lock_guard lock(told.mutex);
    for (const std::string &p : outcome.problems)
        told.problems.push_back(p);
    if (outcome.state == registry::SaveOutcome::State::Saved) {
        told.lastSaveError.clear();
    } else if (outcome.error != told.lastSaveError) {
        told.lastSaveError = outcome.error;
        told.problems.push_back(outcome.error);
    }
}

} // namespace

std::string RegistryLetterStore::valueName(char letter) {
    return std::string("\\DosDevices\\") + letter + ":";
}

long long RegistryLetterStore::fileStamp() const { return stampOf(path_); }

long long RegistryLetterStore::stampOf(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -2;
    return (static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec) ^
           (static_cast<long long>(st.st_size) << 40) ^ static_cast<long long>(st.st_ino);
}

std::optional<LetterTable> RegistryLetterStore::loadIfChanged() {
    const long long stamp = fileStamp();
    if (stamp == stamp_)
        return std::nullopt;
    stamp_ = stamp;
    {
        // The file as our own save left it is no edit to pick up.
        std::lock_guard lock(told_->mutex);
        if (stamp == told_->written)
            return std::nullopt;
    }
    LetterTable table{};
    try {
        Registry reg(path_);
        if (reg.keyExists(kLettersKey) && reg.openKey(kLettersKey, false)) {
            for (int i = 0; i < kMappedLetters; ++i)
                table[static_cast<size_t>(i)].identity = reg.readString(valueName(indexLetter(i)));
            reg.closeKey();
        }
        if (reg.keyExists(kLastSeenKey) && reg.openKey(kLastSeenKey, false)) {
            for (int i = 0; i < kMappedLetters; ++i) {
                const std::string text = reg.readString(valueName(indexLetter(i)));
                std::int64_t value = 0;
                std::from_chars(text.data(), text.data() + text.size(), value);
                table[static_cast<size_t>(i)].lastSeen = value;
            }
            reg.closeKey();
        }
        std::lock_guard lock(told_->mutex);
        for (std::string &p : reg.takeProblems())
            told_->problems.push_back(std::move(p));
    } catch (const RegistryError &e) {
        std::lock_guard lock(told_->mutex);
        told_->problems.push_back(e.what());
    }
    return table;
}

void RegistryLetterStore::save(const LetterTable &table) {
    try {
        Registry reg(path_);
        // One commit for both keys: each commit reads and rewrites the whole file.
        reg.deferCommits();
        // Rewritten as a whole: a letter that became free loses its values.
        reg.openKey(kLettersKey, true);
        for (int i = 0; i < kMappedLetters; ++i) {
            const LetterSlot &slot = table[static_cast<size_t>(i)];
            const std::string name = valueName(indexLetter(i));
            if (slot.identity.empty())
                reg.deleteValue(name);
            else if (reg.readString(name) != slot.identity)
                reg.writeString(name, slot.identity);
        }
        reg.closeKey();
        reg.openKey(kLastSeenKey, true);
        for (int i = 0; i < kMappedLetters; ++i) {
            const LetterSlot &slot = table[static_cast<size_t>(i)];
            const std::string name = valueName(indexLetter(i));
            const std::string stamp = std::to_string(slot.lastSeen);
            if (slot.identity.empty() || slot.lastSeen == 0)
                reg.deleteValue(name);
            else if (reg.readString(name) != stamp)
                reg.writeString(name, stamp);
        }
        reg.closeKey();
        // Never waiting for another program that holds the store's lock: the save is queued
        // until it is free.
        registry::SaveQueue::shared().commit(
            reg, registry::SaveQueue::WhenBusy::Wait, {},
            [told = told_, path = path_](const registry::SaveOutcome &outcome) {
                note(*told, outcome);
                if (outcome.state == registry::SaveOutcome::State::Saved) {
                    const long long written = stampOf(path);
                    std::lock_guard lock(told->mutex);
                    told->written = written;
                }
            });
    } catch (const RegistryError &e) {
        note(*told_, registry::SaveOutcome{registry::SaveOutcome::State::Refused, e.what(), {}});
    }
    stamp_ = fileStamp(); // nor is the file as it stood before our write
}

std::vector<std::string> RegistryLetterStore::takeProblems() {
    std::lock_guard lock(told_->mutex);
    return std::exchange(told_->problems, {});
}

} // namespace dravik::volumes
