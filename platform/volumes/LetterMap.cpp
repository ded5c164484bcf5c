#include "platform/volumes/LetterMap.h"

#include <set>

namespace dravik::volumes {

std::optional<LetterTable> MemoryLetterStore::loadIfChanged() {
    if (!changed_)
        return std::nullopt;
    changed_ = false;
    return table_;
}

void MemoryLetterStore::save(const LetterTable &table) {
    table_ = table;
    ++saves_;
}

void MemoryLetterStore::edit(const LetterTable &table) {
    table_ = table;
    changed_ = true;
}

LetterMap::LetterMap(LetterStore &store) : store_(store) {}

const std::map<std::string, char> &LetterMap::update(const std::vector<std::string> &present,
                                                     std::int64_t now) {
    if (auto loaded = store_.loadIfChanged()) {
        table_ = *loaded;
        lastPresent_.reset();
    }
    if (lastPresent_ && *lastPresent_ == present)
        return sameDrivesAgain(now);

    bool changed = false;
    std::map<std::string, char> letters;
    std::array<bool, kMappedLetters> presentNow{};
    std::vector<std::string> newcomers;
    std::set<std::string> unique;

    for (const std::string &identity : present) {
        if (identity.empty() || !unique.insert(identity).second)
            continue;
        int found = -1;
        for (int i = 0; i < kMappedLetters && found < 0; ++i)
            if (table_[static_cast<size_t>(i)].identity == identity)
                found = i; // a hand-edited table may name a drive twice: the lowest letter wins
        if (found < 0) {
            newcomers.push_back(identity);
            continue;
        }
        presentNow[static_cast<size_t>(found)] = true;
        letters.emplace(identity, indexLetter(found));
    }

    // A drive that went away is stamped with the last scan that still saw it, which is what
    // "unseen longest" is measured by. Drives that stay present are stamped again only now
    // and then, so that a drive unplugged while the program was not running still counts
    // as seen at about the end of that run, at the cost of one write an hour.
    // Done before newcomers are placed, so that a drive gone just now counts as just seen.
    for (int i = 0; i < kMappedLetters; ++i) {
        const auto k = static_cast<size_t>(i);
        if (presentBefore_[k] && !presentNow[k] && !table_[k].identity.empty()) {
            table_[k].lastSeen = previousScan_;
            changed = true;
        } else if (presentNow[k] && now - table_[k].lastSeen >= kPresentStampInterval) {
            table_[k].lastSeen = now;
            changed = true;
        }
    }

    for (const std::string &identity : newcomers) {
        int pick = -1;
        for (int i = 0; i < kMappedLetters && pick < 0; ++i)
            if (table_[static_cast<size_t>(i)].identity.empty())
                pick = i;
        if (pick < 0) {
            // Out of letters: take over the one whose drive has been away longest.
            for (int i = 0; i < kMappedLetters; ++i) {
                if (presentNow[static_cast<size_t>(i)])
                    continue;
                if (pick < 0 || table_[static_cast<size_t>(i)].lastSeen <
                                    table_[static_cast<size_t>(pick)].lastSeen)
                    pick = i;
            }
        }
        if (pick < 0)
            break; // every letter belongs to a drive that is here now
        table_[static_cast<size_t>(pick)] = LetterSlot{identity, now};
        presentNow[static_cast<size_t>(pick)] = true;
        letters.emplace(identity, indexLetter(pick));
        changed = true;
    }

    presentBefore_ = presentNow;
    previousScan_ = now;

    if (changed)
        store_.save(table_);
    lastPresent_ = present;
    lastLetters_ = std::move(letters);
    return lastLetters_;
}

const std::map<std::string, char> &LetterMap::sameDrivesAgain(std::int64_t now) {
    bool changed = false;
    for (int i = 0; i < kMappedLetters; ++i) {
        const auto k = static_cast<size_t>(i);
        if (presentBefore_[k] && now - table_[k].lastSeen >= kPresentStampInterval) {
            table_[k].lastSeen = now;
            changed = true;
        }
    }
    previousScan_ = now;
    if (changed)
        store_.save(table_);
    return lastLetters_;
}

} // namespace dravik::volumes
