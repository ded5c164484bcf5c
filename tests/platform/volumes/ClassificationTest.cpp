// Which mounts are drives, their letters in order of first sight, types and paths: from a
// mount table fixture and a /sys fixture, so every kind of mount can be shown on any machine.
#include "platform/volumes/DriveClassifier.h"
#include "platform/volumes/LinuxVolumes.h"
#include "platform/volumes/MountTable.h"
#include "tests/platform/volumes/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace dravik::volumes {
namespace {

using test::fixture;
using test::TempDir;
using test::writeFile;

// A /sys with two disks (sdb removable), two SCSI optical drives named sr* and one USB
// optical drive that only its SCSI type gives away.
void buildSysfs(const std::string &root) {
    namespace fs = std::filesystem;
    for (const char *disk : {"sda", "sdb", "sdc", "sdd", "sdg", "sr0", "sr1"})
        fs::create_directories(root + "/block/" + disk + "/device");
    writeFile(root + "/block/sda/device/type", "0\n");
    writeFile(root + "/block/sdb/device/type", "0\n");
    writeFile(root + "/block/sdg/device/type", "5\n");
    writeFile(root + "/block/sr0/device/type", "5\n");
    writeFile(root + "/devices/pci0/sda/removable", "0\n");
    writeFile(root + "/devices/pci0/sda/sda2/partition", "2\n");
    writeFile(root + "/devices/pci0/sdb/removable", "1\n");
    writeFile(root + "/devices/pci0/sdb/sdb1/partition", "1\n");
    fs::create_directories(root + "/class/block");
    fs::create_symlink("../../devices/pci0/sda/sda2", root + "/class/block/sda2");
    fs::create_symlink("../../devices/pci0/sdb/sdb1", root + "/class/block/sdb1");
}

TEST(MountTableTest, DecodesEscapedPathsAndReadsGvfsOptionsFromTableAndFstab) {
    MountTableReader reader({fixture("desktop.mountinfo"), fixture("desktop.fstab")});
    const std::vector<MountEntry> mounts = reader.read();
    ASSERT_EQ(mounts.size(), 34u);
    auto find = [&](const std::string &target) {
        for (const MountEntry &m : mounts)
            if (m.target == target)
                return m;
        ADD_FAILURE() << "no mount at " << target;
        return MountEntry{};
    };
    EXPECT_EQ(find("/mnt/My Disk").source, "/dev/sdd1");
    EXPECT_EQ(find("/mnt/cd\\image").fsType, "fuse.fuseiso");
    EXPECT_TRUE(find("/media/hidden").gvfsHide); // in the mount's own options
    EXPECT_TRUE(find("/mnt/backup").gvfsHide);   // in fstab only
    EXPECT_TRUE(find("/run/shown").gvfsShow);
    EXPECT_FALSE(find("/mnt/ram").gvfsHide || find("/mnt/ram").gvfsShow);
    EXPECT_EQ(find("/home").root, "/@home");
}

TEST(MountTableTest, UnreadableTableGivesNoMounts) {
    MountTableReader reader({"/nonexistent/mountinfo", "/nonexistent/fstab"});
    EXPECT_TRUE(reader.read().empty());
}

struct ExpectedDrive {
    char letter;
    std::string mountPoint;
    int type;
    std::string remote;     // "" for none
    std::string deviceNode; // of optical drives
    std::string fileSystem; // checked where the layer can tell without reading the medium
};

class FixtureScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        buildSysfs(sys_ / "sys");
        LinuxVolumesOptions o;
        o.mountTable = fixture("desktop.mountinfo");
        o.fstab = fixture("desktop.fstab");
        o.sysfsRoot = sys_ / "sys";
        o.diskLinks = sys_ / "no-disk-links";
        o.useUdev = false;
        o.probePath = DRAVIK_PROBE_PATH;
        o.letterStore = &store_;
        volumes_ = std::make_unique<LinuxVolumes>(o);
        test::scan(*volumes_);
    }
    TempDir sys_;
    MemoryLetterStore store_;
    std::unique_ptr<LinuxVolumes> volumes_;
};

TEST_F(FixtureScanTest, EveryDriveOnceInOrderOfFirstSightWithItsType) {
    const std::vector<ExpectedDrive> expected = {
        {'C', "/", DRIVE_FIXED, "", "", "ext4"},
        {'D', "/media/usb", DRIVE_REMOVABLE, "", "", ""}, // bind mount of it not again
        {'E', "/home", DRIVE_FIXED, "", "", ""},          // second subvolume not again
        {'F', "/mnt/nfs", DRIVE_REMOTE, "server:/export", "",
         ""}, // same export at /mnt/nas not again
        {'G', "/mnt/share", DRIVE_REMOTE, "//server/share", "", ""},
        {'H', "/home/me/remote", DRIVE_REMOTE, "me@host:/dir", "", ""},
        {'I', "/mnt/ram", DRIVE_RAMDISK, "", "", ""}, // tmpfs under /run: not a drive
        {'J', "/mnt/My Disk", DRIVE_FIXED, "", "", ""},
        {'K', "/media/cdrom", DRIVE_CDROM, "", "/dev/sr0", ""},
        {'L', "/run/shown", DRIVE_RAMDISK, "", "", ""},   // x-gvfs-show in fstab
        {'M', "/mnt/cd\\image", DRIVE_CDROM, "", "", ""}, // ISO through FUSE
        {'N', "/mnt/disc", DRIVE_CDROM, "", "", ""},      // udf loop mount
        {'O', "/media/ramdisk", DRIVE_RAMDISK, "", "", ""},
        {'P', "", DRIVE_CDROM, "", "/dev/sdg", ""}, // optical by SCSI type, no disc
        {'Q', "", DRIVE_CDROM, "", "/dev/sr1", ""}, // optical without a disc
    };
    for (const ExpectedDrive &e : expected) {
        SCOPED_TRACE(std::string("drive ") + e.letter);
        EXPECT_EQ(volumes_->mountPoint(e.letter), e.mountPoint);
        EXPECT_EQ(volumes_->driveType(e.letter), e.type);
        EXPECT_EQ(volumes_->remotePath(e.letter).value_or(""), e.remote);
        EXPECT_EQ(volumes_->deviceNode(e.letter), e.deviceNode);
        if (!e.fileSystem.empty()) {
            ASSERT_TRUE(volumes_->volumeInformation(e.letter));
            EXPECT_EQ(volumes_->volumeInformation(e.letter)->fileSystemName, e.fileSystem);
        }
    }
    // Never drives: proc, sys, devpts, /dev, /run, cgroup, autofs, snaps, overlay, gvfs and
    // portal FUSE mounts, debugfs, x-gvfs-hide in the options or in fstab.
    for (char letter = 'R'; letter <= 'Z'; ++letter) {
        SCOPED_TRACE(std::string("drive ") + letter);
        EXPECT_EQ(volumes_->driveType(letter), DRIVE_NO_ROOT_DIR);
        EXPECT_EQ(volumes_->mountPoint(letter), "");
        EXPECT_FALSE(volumes_->diskFreeSpace(letter));
    }
}

// One drive, every place it is mounted: bind mounts, subvolumes, the same export twice.
TEST_F(FixtureScanTest, EveryMountPointOfADriveComesWithIt) {
    using Places = std::vector<std::string>;
    const std::vector<std::pair<char, Places>> expected = {
        {'C', {"/"}},
        {'D', {"/media/usb", "/home/me/photos"}},
        {'E', {"/home", "/srv/data"}}, // /home mounted twice is one place
        {'F', {"/mnt/nfs", "/mnt/nas"}},
        {'I', {"/mnt/ram"}},
        {'J', {"/mnt/My Disk"}},
        {'Q', {}}, // no disc, mounted nowhere
        {'Z', {}}, // no drive
    };
    for (const auto &[letter, places] : expected) {
        EXPECT_EQ(volumes_->mountPoints(letter), places) << letter;
        EXPECT_EQ(volumes_->mountPoint(letter), places.empty() ? "" : places.front()) << letter;
    }
}

TEST_F(FixtureScanTest, AbsentAndDisclessDrivesHaveNoVolumeOrSpace) {
    for (char letter : {'Q', 'Z'}) {
        EXPECT_FALSE(volumes_->volumeInformation(letter)) << letter;
        EXPECT_FALSE(volumes_->diskFreeSpace(letter)) << letter;
    }
    EXPECT_FALSE(volumes_->remotePath('I'));  // only network drives have one
    EXPECT_EQ(volumes_->deviceNode('D'), ""); // the door is only for optical drives
}

TEST_F(FixtureScanTest, IdentitiesFollowTheKindOfDrive) {
    EXPECT_EQ(volumes_->identity('D'), "dev:/dev/sdb1"); // no UUID to be had from a fixture
    EXPECT_EQ(volumes_->identity('F'), "net:server:/export");
    EXPECT_EQ(volumes_->identity('I'), "ram:/mnt/ram");
    EXPECT_EQ(volumes_->identity('K'), "dev:/dev/sr0");
    EXPECT_EQ(volumes_->identity('Q'), "dev:/dev/sr1");
    EXPECT_EQ(store_.table()[letterIndex('Q')].identity, "dev:/dev/sr1");
}

TEST_F(FixtureScanTest, ScanningAgainChangesNothingAndWritesNothing) {
    const int saves = store_.saves();
    test::scan(*volumes_);
    EXPECT_EQ(store_.saves(), saves);
    EXPECT_EQ(volumes_->mountPoint('J'), "/mnt/My Disk");
    test::scan(*volumes_, 'J');
    EXPECT_EQ(volumes_->mountPoint('J'), "/mnt/My Disk");
    EXPECT_EQ(volumes_->driveType('j'), DRIVE_FIXED);
}

// Mounts that share a device or hide one another: still one row per device, at a mount
// point where that device can be reached.
TEST(StackedMountsTest, OneRowPerDeviceWhereItCanBeReached) {
    TempDir sys;
    buildSysfs(sys / "sys");
    MemoryLetterStore store;
    LinuxVolumesOptions o;
    o.mountTable = fixture("stacked.mountinfo");
    o.fstab = sys / "no-fstab";
    o.sysfsRoot = sys / "sys";
    o.diskLinks = sys / "no-disk-links";
    o.useUdev = false;
    o.probePath = DRAVIK_PROBE_PATH;
    o.letterStore = &store;
    LinuxVolumes v(o);
    test::scan(v);
    const std::vector<std::pair<std::string, int>> expected = {
        {"/", DRIVE_FIXED},
        {"/mnt/ram", DRIVE_RAMDISK},           // its bind mount at /mnt/ram-again not again
        {"/mnt/img", DRIVE_FIXED},             // nor the FUSE image's at /mnt/img-again
        {"/media/installer", DRIVE_REMOVABLE}, // an installer stick is no CD drive
        {"/mnt/covered", DRIVE_RAMDISK},       // the tmpfs on top is what is seen there
        {"/srv/same-disk", DRIVE_FIXED},       // the covered disk, where it is still reachable
        {"/mnt/vault", DRIVE_FIXED},           // FUSE names /dev/fuse: no block device, but a
                                               // drive outside /run (the portal under it is not)
        {"/mnt/vault2", DRIVE_FIXED},
        {"", DRIVE_CDROM},
        {"", DRIVE_CDROM},
        {"", DRIVE_CDROM}, // the fixture's optical drives
    };
    std::vector<std::pair<std::string, int>> found;
    for (char l = 'C'; l <= 'Z'; ++l)
        if (v.driveType(l) != DRIVE_NO_ROOT_DIR)
            found.emplace_back(v.mountPoint(l), v.driveType(l));
    EXPECT_EQ(found, expected);
    // Where a drive is also mounted; a place where another mount hides it is none.
    const std::vector<std::pair<char, std::vector<std::string>>> places = {
        {'D', {"/mnt/ram", "/mnt/ram-again"}},
        {'E', {"/mnt/img", "/mnt/img-again"}},
        {'G', {"/mnt/covered"}},
        {'H', {"/srv/same-disk"}},
    };
    for (const auto &[letter, at] : places)
        EXPECT_EQ(v.mountPoints(letter), at) << letter;
    const char vault = 'C' + 6, vault2 = 'C' + 7;
    ASSERT_EQ(v.mountPoint(vault2), "/mnt/vault2");
    EXPECT_NE(v.identity(vault), v.identity(vault2));
}

TEST(ClassifierTest, RootMountedOverIsStillCAndOverlayRootCounts) {
    std::vector<MountEntry> mounts(2);
    mounts[0] = {1, 8, 1, "/dev/sda1", "/", "ext4", "/", false, false};
    mounts[1] = {2, 0, 50, "overlay", "/", "overlay", "/", false, false};
    const auto drives = classifyMounts(mounts, {});
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_TRUE(drives[0].isRoot);
    EXPECT_EQ(drives[0].fsType, "overlay");
}

TEST(ClassifierTest, SystemPaths) {
    for (const char *p : {"/dev", "/dev/shm", "/run", "/run/user/1000", "/sys/x", "/proc"})
        EXPECT_TRUE(isSystemPath(p)) << p;
    for (const char *p : {"/", "/mnt/run", "/runner", "/device", "/home/run"})
        EXPECT_FALSE(isSystemPath(p)) << p;
}

} // namespace
} // namespace dravik::volumes
