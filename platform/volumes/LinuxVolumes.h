#pragma once
// The Linux stand-in for the Windows volume functions. A beginScan() reads the mount table
// and decides which mounts are drives only when the watch says they may have changed (else
// it keeps what it found), gives them letters (LetterMap), then asks dravik-probe for every
// call that can block, in one batch, and returns. Answers come in through takeAnswers(),
// each drive's within the deadline or it is unreadable for that scan; a drive whose file
// system is not known yet gets its letter when that answer comes. Between scans the probe
// reads the drives at the period and tells only what changed.
#include "platform/volumes/ChangeWatch.h"
#include "platform/volumes/DriveClassifier.h"
#include "platform/volumes/LetterMap.h"
#include "platform/volumes/MountTable.h"
#include "platform/volumes/ProbeClient.h"
#include "platform/volumes/SysfsFacts.h"
#include "platform/volumes/UdevFacts.h"
#include "platform/volumes/VolumeQueries.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace dravik::volumes {

struct LinuxVolumesOptions {
    std::string mountTable; // a mountinfo file instead of the live table (tests)
    std::string fstab;      // instead of /etc/fstab
    std::string sysfsRoot = "/sys";
    std::string diskLinks = "/dev/disk";
    bool useUdev = true;                // off: behave as where udev keeps no records
    bool watchChanges = true;           // off: look the drives up again at every scan
    std::string probePath;              // empty: dravik-probe next to the running program
    LetterStore *letterStore = nullptr; // null: the store at registry::defaultStorePath()
    std::chrono::milliseconds deadline{1000};
    std::function<std::int64_t()> now; // Unix seconds, for the letters' last-seen stamps
};

class LinuxVolumes : public VolumeQueries {
public:
    explicit LinuxVolumes(LinuxVolumesOptions options = {});
    ~LinuxVolumes() override;

    void beginScan(char onlyLetter = 0) override;
    bool answered(char letter) const override;
    std::vector<char> takeAnswers() override;
    bool waiting() const override;
    void awaitAnswers(std::chrono::microseconds upTo) override;
    std::intptr_t wakeHandle() const override { return probe_.wakeDescriptor(); }
    std::optional<std::chrono::steady_clock::time_point> wakeTime() const override {
        return probe_.nextWake();
    }
    std::string takeProblem() override { return probe_.takeProblem(); }
    bool keepsPeriod() const override { return true; }
    void setPeriod(std::chrono::milliseconds period) override;
    void tellAtNextReading(char letter) override;
    void setQuietRange(char letter, std::optional<FreeRange> range) override;
    std::intptr_t changeHandle() const override { return watch_.descriptor(); }
    bool takeChanges() override { return watch_.take() || std::exchange(untold_, false); }
    int driveType(char letter) override;
    std::optional<VolumeInformation> volumeInformation(char letter) override;
    std::optional<FreeSpace> diskFreeSpace(char letter) override;
    std::optional<std::string> remotePath(char letter) override;
    std::string mountPoint(char letter) override;
    std::string deviceNode(char letter) override;
    std::vector<std::string> mountPoints(char letter) override;

    // The identity the letter map knows the drive by ("" for no drive).
    std::string identity(char letter) const override;
    bool readOnly(char letter) const override;
    pid_t probePid() const { return probe_.probePid(); }
    size_t abandonedProbes() const { return probe_.abandonedProbes(); }
    // How often the mount table was read, and /sys listed for optical drives.
    int mountTableReads() const { return mountTableReads_; }
    int opticalDriveListings() const { return opticalDriveListings_; }

private:
    // What stays true while a file system stays mounted: worked out once per mount.
    struct MountFacts {
        std::string identity;
        std::string label;
        std::string fileSystemName;
        int driveType = DRIVE_UNKNOWN;
    };
    struct Drive {
        DriveCandidate candidate;
        std::optional<MountFacts> facts; // nullopt: the medium did not answer (yet)
        std::optional<FreeSpace> space;
        bool factsPending = false; // its file system probe is out
        bool factsMissed = false;  // ... and did not answer in time: unreadable this scan
        bool spaceAsked = false;
        bool spacePending = false; // its statvfs is out
        bool tellNext = false;     // its next reading is told even if it reads as before
    };

    static std::string cacheKey(const DriveCandidate &c);
    static std::string fileSystemPath(const DriveCandidate &c);
    MountFacts factsFrom(const DriveCandidate &c, const FileSystemFacts &fs) const;
    const Drive *drive(char letter) const;
    Drive *drive(char letter) { return const_cast<Drive *>(std::as_const(*this).drive(letter)); }
    void askSpace(Drive &d);
    void takeFacts(Drive &d, const std::optional<probe::Reply> &reply);
    void assignLetters();
    // Whether the drives may have changed since the last look.
    bool lookUpDrivesIfChanged();
    void lookAtDrives();
    bool allNamed() const;
    // The probe reads the mount points of this scan's drives at the period.
    void watchDrives();
    // Takes in the probe's readings; marks the slots whose drive reads otherwise now.
    void takeReadings(std::array<bool, 24> &changed);

    LinuxVolumesOptions options_;
    MountTableReader mountTable_;
    SysfsFacts sysfs_;
    UdevFacts udev_;
    ProbeClient probe_;
    ChangeWatch watch_;
    std::unique_ptr<LetterStore> ownStore_;
    LetterMap letters_;
    std::map<std::string, MountFacts> factsCache_; // of what is mounted now
    std::vector<std::string> identities_;          // of the named drives, for the letter map
    // What the last look found, kept until the watch tells of a change.
    std::vector<MountEntry> mounts_;
    std::vector<std::string> opticalDrives_;
    std::vector<DriveCandidate> candidates_;
    bool mountsStale_ = true; // never read, or unreadable last time
    bool untold_ = false;     // a one-drive refresh took in a change the caller was not told of
    int mountTableReads_ = 0;
    int opticalDriveListings_ = 0;
    std::vector<Drive> found_;    // this scan's drives, in mount table order
    std::array<int, 24> slots_{}; // C..Z: index into found_, -1 for none
    char onlyLetter_ = 0;         // 0: a full scan
    std::chrono::milliseconds period_{0};
};

std::unique_ptr<VolumeQueries> makeLinuxVolumes(LinuxVolumesOptions options = {});

} // namespace dravik::volumes
