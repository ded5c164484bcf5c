// The levels: both limits must be under to enter, a margin of 1 % of the size to leave, and
// the drives they never apply to.
#include "alerts/AlertLevels.h"
#include "platform/volumes/VolumeQueries.h"

#include <gtest/gtest.h>

#include <vector>

namespace dravik::alerts {
namespace {

constexpr std::uint64_t MiB = 1024ull * 1024;
constexpr std::uint64_t GiB = kGiB;
constexpr std::uint64_t TiB = 1024 * GiB;
using L = AlertLevel;

struct Step {
    std::uint64_t freeBytes;
    L expected;
};

struct LevelCase {
    const char *name;
    std::uint64_t total;
    L start;
    std::vector<Step> steps; // read in order, each from the level the last one left
};

TEST(AlertLevels, TableOfReadings) {
    const std::vector<LevelCase> cases = {
        // 4 TB with 9 % free still holds 368 GiB: under the share, not under the amount.
        {"big disk, small share free", 4 * TiB, L::None, {{4 * TiB * 9 / 100, L::None}}},
        {"big disk under both", 4 * TiB, L::None, {{19 * GiB, L::Low}, {4 * GiB, L::Critical}}},
        // A 64 MB RAM disk with 1 MB free is under both shares and both amounts.
        {"small RAM disk nearly full", 64 * MiB, L::None, {{MiB, L::Critical}}},
        {"small RAM disk half full", 64 * MiB, L::None, {{32 * MiB, L::None}}},
        {"boot partition at 20 %", 512 * MiB, L::None, {{512 * MiB / 5, L::None}}},
        {"100 GiB at the low edge",
         100 * GiB,
         L::None,
         {{10 * GiB, L::None},
          {10 * GiB - 1, L::Low},
          {10 * GiB, L::Low},
          // Within the margin (1 GiB) above the limit it stays; beyond, it leaves.
          {11 * GiB - 1, L::Low},
          {11 * GiB, L::None},
          {10 * GiB, L::None}}},
        {"100 GiB critical and back",
         100 * GiB,
         L::None,
         {{2 * GiB, L::Critical},
          {3 * GiB + 512 * MiB, L::Critical},
          {4 * GiB, L::Low},
          {2 * GiB, L::Critical},
          {50 * GiB, L::None}}},
        // Free can only be read as up to the size, and an empty size is no drive at all.
        {"free over the size", 100 * GiB, L::Low, {{200 * GiB, L::None}}},
        {"no size", 0, L::Critical, {{0, L::None}}},
        {"nothing free", 100 * GiB, L::None, {{0, L::Critical}}},
    };
    const AlertLimits limits;
    for (const LevelCase &c : cases) {
        L level = c.start;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            level = nextLevel(level, c.steps[i].freeBytes, c.total, limits);
            EXPECT_EQ(level, c.steps[i].expected) << c.name << ", reading " << i;
        }
    }
}

TEST(AlertLevels, OwnLimitsApply) {
    AlertLimits limits;
    limits.low = {50.0, 60 * GiB};
    limits.critical = {20.0, 30 * GiB};
    EXPECT_EQ(nextLevel(L::None, 45 * GiB, 100 * GiB, limits), L::Low);
    EXPECT_EQ(nextLevel(L::None, 25 * GiB, 100 * GiB, limits), L::Low)
        << "under 30 GiB but not under 20 %: not critical";
    EXPECT_EQ(nextLevel(L::None, 19 * GiB, 100 * GiB, limits), L::Critical);
}

TEST(AlertLevels, DrivesTheyNeverApplyTo) {
    struct NatureCase {
        DriveNature drive;
        bool applies;
    };
    const std::vector<NatureCase> cases = {
        {{volumes::DRIVE_FIXED, "ext4", false}, true},
        {{volumes::DRIVE_RAMDISK, "tmpfs", false}, true},
        {{volumes::DRIVE_REMOVABLE, "vfat", false}, true},
        {{volumes::DRIVE_REMOTE, "nfs4", false}, true},
        {{volumes::DRIVE_FIXED, "ext4", true}, false},
        {{volumes::DRIVE_CDROM, "", false}, false},
        {{volumes::DRIVE_CDROM, "udf", false}, false},
        {{volumes::DRIVE_FIXED, "iso9660", false}, false}, // an image on a loop device
        {{volumes::DRIVE_FIXED, "squashfs", false}, false},
        {{volumes::DRIVE_FIXED, "erofs", false}, false},
    };
    for (const NatureCase &c : cases)
        EXPECT_EQ(levelsApply(c.drive), c.applies)
            << c.drive.fileSystemName << " type " << c.drive.driveType << " ro "
            << c.drive.readOnly;
}

TEST(AlertLevels, TextsForTheRow) {
    EXPECT_STREQ(levelText(L::None), "");
    EXPECT_STREQ(levelText(L::Low), "low on space");
    EXPECT_STREQ(levelText(L::Critical), "critically low on space");
}

} // namespace
} // namespace dravik::alerts
