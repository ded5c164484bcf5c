#pragma once
// The letter table in the store, laid out as the Windows mount manager keeps it, one value
// per letter, so a user can pin a letter by editing it:
//
//   [HKEY_LOCAL_MACHINE\SYSTEM\MountedDevices]
//   "\\DosDevices\\D:"="uuid:0b7c4e2a-9d1f-4c55-a1b2-5e8f0d1c2b3a"
//   "\\DosDevices\\E:"="net://server/share"
//
//   [HKEY_LOCAL_MACHINE\SYSTEM\MountedDevices\LastSeen]
//   "\\DosDevices\\D:"="1718000000"
//
// LastSeen holds when the drive was last seen present (Unix seconds); it only decides which
// letter is taken over when all 23 are in use, and may be left out. A letter without a value
// is free. The file is re-read whenever it changed on disk.
#include "platform/volumes/LetterMap.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace dravik::volumes {

class RegistryLetterStore : public LetterStore {
public:
    explicit RegistryLetterStore(std::string path = {}); // defaultStorePath() when empty
    std::optional<LetterTable> loadIfChanged() override;
    void
    save(const LetterTable &table) override; // a failing write is kept for takeProblems(), once
    std::vector<std::string> takeProblems();

    static constexpr const char *kLettersKey = "SYSTEM\\MountedDevices";
    static constexpr const char *kLastSeenKey = "SYSTEM\\MountedDevices\\LastSeen";
    static std::string valueName(char letter); // \DosDevices\D:

private:
    long long fileStamp() const;
    static long long stampOf(const std::string &path);

    std::string path_;
    long long stamp_ = -3; // mtime and size of the file as last read or written; -3 never
    // Filled by saves too, whose outcome may come from the store's writer thread.
    struct Told {
        std::mutex mutex;
        std::vector<std::string> problems;
        std::string lastSaveError; // "" after a save that worked
        long long written = -3;    // the file's stamp once our last save was written
    };
    std::shared_ptr<Told> told_ = std::make_shared<Told>();
};

} // namespace dravik::volumes
