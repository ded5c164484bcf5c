#pragma once
// The drive queries the scan makes, per letter C..Z: the stand-in for the Windows volume
// functions (drive type, volume information, free space) and the network mapping record.
// Standard library only. The scan talks to this interface; tests give it a double.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravik::volumes {

// Same codes as the Windows call.
enum DriveType : int {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

struct VolumeInformation {
    std::string volumeName;     // the file system label, as lsblk -o LABEL shows it
    std::string fileSystemName; // ext4, vfat, nfs4, iso9660, tmpfs; the subtype for fuse
    bool operator==(const VolumeInformation &) const = default;
};

struct FreeSpace {
    std::uint64_t freeBytes = 0; // what the user may still write
    std::uint64_t totalBytes = 0;
    // Free with root's reserve: what df counts as not used. The layer never gives less than
    // freeBytes; read it through max(freeBytes, freeForRootBytes) where it may come from elsewhere.
    std::uint64_t freeForRootBytes = 0;
    bool operator==(const FreeSpace &) const = default;
};

// Free bytes from low to high, both within.
struct FreeRange {
    std::uint64_t low = 0, high = 0;
    bool operator==(const FreeRange &) const = default;
};

class VolumeQueries {
public:
    virtual ~VolumeQueries() = default;

    // Takes a fresh look at the system and sends out the calls that can block; it never waits
    // for them. Which drives there are is looked up again only when it may have changed (see
    // changeHandle); the free space of each is asked afresh every time. The queries below
    // answer from that look until the next call. With a letter, only that drive is going to
    // be asked about (a one-row refresh); 0 means all letters.
    virtual void beginScan(char onlyLetter = 0) = 0;

    // A handle (a descriptor here) that turns readable when the drives may have changed:
    // something mounted or unmounted, a drive plugged in or out. -1 when that cannot be told;
    // then every scan looks the drives up again.
    virtual std::intptr_t changeHandle() const { return -1; }
    // Takes in what the change handle announced, never blocking. True when the drives may
    // have changed since the last call; the next beginScan looks them up again either way.
    virtual bool takeChanges() { return false; }

    // Whether the letter's answers are in for this scan: its drive answered, missed its
    // deadline (then it is unreadable), or there is no drive. Until then the queries below
    // do not yet speak for it.
    virtual bool answered(char /*letter*/) const { return true; }
    // Takes in what has arrived, never blocking; the letters answered since the last call, and
    // those whose periodic reading changed. Run it when wakeHandle() turns readable, and at
    // wakeTime() at the latest.
    virtual std::vector<char> takeAnswers() { return {}; }
    // Waits at most `upTo` while this scan's answers are still out, taking in what arrives,
    // so that the drives that answer at once are written in the scan's own pass. The letters
    // answered meanwhile are not handed out by takeAnswers(); ask answered() of each.
    virtual void awaitAnswers(std::chrono::microseconds /*upTo*/) {}
    // Whether anything of this scan is still out.
    virtual bool waiting() const { return false; }
    // A handle (a descriptor here) that turns readable when answers wait; -1 for none.
    virtual std::intptr_t wakeHandle() const { return -1; }
    virtual std::optional<std::chrono::steady_clock::time_point> wakeTime() const {
        return std::nullopt;
    }
    // Whether the layer reads the drives at a period of its own (setPeriod) and tells through
    // takeAnswers() only the letters whose answers changed, so that an unchanged tick needs
    // nobody to ask. Otherwise the caller scans at each period.
    virtual bool keepsPeriod() const { return false; }
    // The period to read the drives of the last scan at; zero stops the readings. Applies at
    // once.
    virtual void setPeriod(std::chrono::milliseconds /*period*/) {}
    // The letter's drive is told by the next periodic reading whatever it reads (its row was
    // written otherwise than from a full scan).
    virtual void tellAtNextReading(char /*letter*/) {}
    // The letter's row shows every free size within the range alike (at its total as last
    // read): a periodic reading that only moves the free size within it need not be told.
    // None: every change is told. Kept until the drive is read otherwise or set again.
    virtual void setQuietRange(char /*letter*/, std::optional<FreeRange> /*range*/) {}
    // Why no drive can be read (the probe cannot run), the first time that is known; else "".
    virtual std::string takeProblem() { return {}; }

    virtual int driveType(char letter) = 0;
    // nullopt: no drive, no medium, or the drive did not answer in time.
    virtual std::optional<VolumeInformation> volumeInformation(char letter) = 0;
    virtual std::optional<FreeSpace> diskFreeSpace(char letter) = 0;
    // The mount source of a network drive (server:/export, //server/share, user@host:/dir).
    virtual std::optional<std::string> remotePath(char letter) = 0;

    // For the shell actions: where the drive is mounted ("" if nowhere), and the device
    // node of an optical drive ("" if none).
    virtual std::string mountPoint(char letter) = 0;
    virtual std::string deviceNode(char letter) = 0;
    // Every place the drive is mounted, mountPoint() first: one file system may be mounted at
    // several (bind mounts, subvolumes) and still be one drive. Empty if nowhere.
    virtual std::vector<std::string> mountPoints(char letter) {
        std::string first = mountPoint(letter);
        if (first.empty())
            return {};
        return {std::move(first)};
    }

    // The identity the drive's letter is kept by ("" for none, or where the layer keeps no
    // letters), and whether it is mounted read-only: for what follows a drive over time.
    virtual std::string identity(char /*letter*/) const { return {}; }
    virtual bool readOnly(char /*letter*/) const { return false; }
};

} // namespace dravik::volumes
