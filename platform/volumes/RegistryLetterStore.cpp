#include "platform/volumes/RegistryLetterStore.h"

#include "platform/registry/Registry.h"

#include <sys/stat.h>

#include <charconv>

namespace dravik::volumes {

using registry::Registry;
using registry::RegistryError;

RegistryLetterStore::RegistryLetterStore(std::string path)
    : path_(path.empty() ? registry::defaultStorePath() : std::move(path)) {}

std::string RegistryLetterStore::valueName(char letter) {
    return std::string("\\DosDevices\\") + letter + ":";
}

long long RegistryLetterStore::fileStamp() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0)
        return -2;
    return (static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec) ^
           (static_cast<long long>(st.st_size) << 40) ^ static_cast<long long>(st.st_ino);
}

std::optional<LetterTable> RegistryLetterStore::loadIfChanged() {
    const long long stamp = fileStamp();
    if (stamp == stamp_)
        return std::nullopt;
    stamp_ = stamp;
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
        for (std::string &p : reg.takeProblems())
            problems_.push_back(std::move(p));
    } catch (const RegistryError &e) {
        problems_.push_back(e.what());
    }
    return table;
}

void RegistryLetterStore::save(const LetterTable &table) {
    try {
        Registry reg(path_);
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
        for (std::string &p : reg.takeProblems())
            problems_.push_back(std::move(p));
        lastSaveError_.clear();
    } catch (const RegistryError &e) {
        // A store that cannot be written (read-only, full) fails the same way at every
        // change: tell it once, until a save works again. The table lives on in memory.
        if (e.what() != lastSaveError_) {
            lastSaveError_ = e.what();
            problems_.push_back(lastSaveError_);
        }
    }
    stamp_ = fileStamp(); // our own write is no edit to pick up
}

std::vector<std::string> RegistryLetterStore::takeProblems() {
    std::vector<std::string> out;
    out.swap(problems_);
    return out;
}

} // namespace dravik::volumes
