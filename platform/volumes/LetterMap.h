#pragma once
// Which drive has which letter, on the pattern of the Windows mount manager: C: is always the
// root file system; every other drive gets the lowest free letter D..Z when first seen and
// keeps it for good, so its label and favourites follow it across unplugging and restarts.
// When no letter is free, the letter of the drive unseen longest is taken over.
//
// Drives are named by an identity string (see LinuxVolumes.cpp): "uuid:<fs uuid>",
// "partuuid:<uuid>", "dev:/dev/sr0", "net:server:/export", "ram:/mnt/ram", "fuse:<source>".
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dravik::volumes {

struct LetterSlot {
    std::string identity;      // "" for a free letter
    std::int64_t lastSeen = 0; // Unix seconds when last seen present; 0 never recorded
};

// How stale the stamp of a drive that stays present may get, in seconds.
constexpr std::int64_t kPresentStampInterval = 3600;

// D..Z, index 0 is D.
constexpr int kMappedLetters = 23;
using LetterTable = std::array<LetterSlot, kMappedLetters>;

inline int letterIndex(char letter) { return letter - 'D'; }
inline char indexLetter(int index) { return static_cast<char>('D' + index); }

// Where the table is kept between runs.
class LetterStore {
public:
    virtual ~LetterStore() = default;
    // The table if it changed since it was last loaded or saved here (the first call always
    // gives it), so edits made by hand are picked up.
    virtual std::optional<LetterTable> loadIfChanged() = 0;
    virtual void save(const LetterTable &table) = 0;
};

// For tests and for running without a store.
class MemoryLetterStore : public LetterStore {
public:
    std::optional<LetterTable> loadIfChanged() override;
    void save(const LetterTable &table) override;
    void edit(const LetterTable &table); // as a user editing the store would
    const LetterTable &table() const { return table_; }
    int saves() const { return saves_; }

private:
    LetterTable table_{};
    bool changed_ = true;
    int saves_ = 0;
};

class LetterMap {
public:
    explicit LetterMap(LetterStore &store);

    // Takes the drives present now (the root excluded), in the order they were found, and
    // gives each its letter; a drive left without one (all letters held by present drives)
    // is absent from the result. Saves the table only when it changed.
    // The result stays valid until the next update.
    const std::map<std::string, char> &update(const std::vector<std::string> &present,
                                              std::int64_t now);

    const LetterTable &table() const { return table_; }

private:
    const std::map<std::string, char> &sameDrivesAgain(std::int64_t now);

    LetterStore &store_;
    LetterTable table_{};
    std::array<bool, kMappedLetters> presentBefore_{};
    std::int64_t previousScan_ = 0;
    // The drives and letters of the last update, while the table has not changed since: the
    // same drives again get the same letters, and only their stamps may need renewing.
    std::optional<std::vector<std::string>> lastPresent_;
    std::map<std::string, char> lastLetters_;
};

} // namespace dravik::volumes
