// The watch on the mount table and the block devices, against real mounts in the private
// mount namespace of RealMountsTest.cpp: a scan reads the table only after a change, the
// change handle tells of every mount, unmount and mount(8) option, and free sizes stay fresh.
#include "tests/platform/volumes/MountFixtures.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace dravik::volumes {
namespace {

// Whether the change handle turns readable within `wait`.
bool announced(const LinuxVolumes &v, std::chrono::milliseconds wait) {
    pollfd p{static_cast<int>(v.changeHandle()), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) == 1 && (p.revents & POLLIN);
}

bool quiet(const LinuxVolumes &v) { return !announced(v, std::chrono::milliseconds(0)); }

using std::chrono::milliseconds;

class MountWatchTest : public RealMountsTest {
protected:
    void SetUp() override {
        if (!inPrivateNamespace)
            GTEST_SKIP() << "needs a private mount namespace: " << namespaceProblem;
    }
};

TEST_F(MountWatchTest, UnchangedScansReadNeitherTheTableNorSysfsButFreeSpaceStaysFresh) {
    const std::string ram = dir("ram");
    mountTmpfs(ram, "4m");
    auto v = makeVolumes();
    ASSERT_GE(v->changeHandle(), 0) << "no watch on the mount table";
    scan(*v);
    const int reads = v->mountTableReads();
    const int listings = v->opticalDriveListings();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(listings, 1);
    const char l = letterOf(*v, ram);
    ASSERT_NE(l, 0);
    ASSERT_TRUE(v->diskFreeSpace(l));
    EXPECT_EQ(v->diskFreeSpace(l)->freeBytes, 4u * 1024 * 1024);

    for (int i = 0; i < 5; ++i)
        scan(*v);
    EXPECT_EQ(v->mountTableReads(), reads);
    EXPECT_EQ(v->opticalDriveListings(), listings);
    // The scans themselves leave nothing to announce (reading utab must not look like a
    // change of it).
    EXPECT_TRUE(quiet(*v));
    EXPECT_FALSE(v->takeChanges());

    {
        std::ofstream fill(ram + "/fill", std::ios::binary);
        fill << std::string(1024 * 1024, 'x');
    }
    scan(*v);
    ASSERT_TRUE(v->diskFreeSpace(l));
    EXPECT_EQ(v->diskFreeSpace(l)->freeBytes, 3u * 1024 * 1024);
    EXPECT_EQ(v->driveType(l), DRIVE_RAMDISK); // the kept facts still answer
    ASSERT_TRUE(v->volumeInformation(l));
    EXPECT_EQ(v->volumeInformation(l)->fileSystemName, "tmpfs");
    EXPECT_EQ(v->mountTableReads(), reads);
}

TEST_F(MountWatchTest, MountAndUnmountAreAnnouncedAndTheNextScanSeesThem) {
    auto v = makeVolumes();
    scan(*v);
    ASSERT_TRUE(quiet(*v));
    const int reads = v->mountTableReads();

    const std::string ram = dir("plugged");
    mountTmpfs(ram, "3m");
    ASSERT_TRUE(announced(*v, milliseconds(1000)));
    EXPECT_TRUE(v->takeChanges());
    EXPECT_TRUE(quiet(*v)); // taken in: the handle does not stay readable
    EXPECT_FALSE(v->takeChanges());
    scan(*v);
    EXPECT_EQ(v->mountTableReads(), reads + 1);
    const char l = letterOf(*v, ram);
    ASSERT_NE(l, 0);
    ASSERT_TRUE(v->diskFreeSpace(l));
    EXPECT_EQ(v->diskFreeSpace(l)->totalBytes, 3u * 1024 * 1024);

    unmount(ram);
    ASSERT_TRUE(announced(*v, milliseconds(1000)));
    EXPECT_TRUE(v->takeChanges());
    scan(*v);
    EXPECT_EQ(v->mountTableReads(), reads + 2);
    EXPECT_EQ(letterOf(*v, ram), 0);
    EXPECT_EQ(v->driveType(l), DRIVE_NO_ROOT_DIR);
    EXPECT_FALSE(v->diskFreeSpace(l));
}

// A full scan that comes before the window took the announcement in has seen the change
// already.
TEST_F(MountWatchTest, AScanTakesInWhatWasAnnounced) {
    auto v = makeVolumes();
    scan(*v);
    const std::string ram = dir("early");
    mountTmpfs(ram);
    ASSERT_TRUE(announced(*v, milliseconds(1000)));
    scan(*v);
    EXPECT_NE(letterOf(*v, ram), 0);
    EXPECT_TRUE(quiet(*v));
    EXPECT_FALSE(v->takeChanges());

    // A one-drive refresh writes one row only: the change is still told, for a full one.
    const std::string other = dir("other");
    mountTmpfs(other);
    ASSERT_TRUE(announced(*v, milliseconds(1000)));
    scan(*v, 'C');
    EXPECT_TRUE(quiet(*v));
    EXPECT_TRUE(v->takeChanges());
    EXPECT_FALSE(v->takeChanges());
}

// A burst of changes is one fresh look at the next scan.
TEST_F(MountWatchTest, ABurstOfMountsIsOneReadOfTheTable) {
    auto v = makeVolumes();
    scan(*v);
    const int reads = v->mountTableReads();
    std::vector<std::string> rams;
    for (int i = 0; i < 5; ++i) {
        rams.push_back(dir("burst" + std::to_string(i)));
        mountTmpfs(rams.back());
    }
    scan(*v);
    EXPECT_EQ(v->mountTableReads(), reads + 1);
    for (const std::string &ram : rams)
        EXPECT_NE(letterOf(*v, ram), 0) << ram;
}

// The kernel's id of the mount at target, from the mount table.
std::string mountId(const std::string &target) {
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    std::string id;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string mount, parent, device, root, point;
        fields >> mount >> parent >> device >> root >> point;
        if (point == target)
            id = mount; // the last one is on top
    }
    return id;
}

// mount(8) writes the options it keeps for itself (utab) just after the mount: a change there
// alone, with the kernel's table as it was, is announced and read too. Here the mount is made
// first and its utab line written afterwards, as mount(8) does, under its lock file.
TEST_F(MountWatchTest, OptionsWrittenByMountAfterTheMountAreAnnounced) {
    mountTmpfs("/run"); // a utab of our own, seen only in this namespace
    std::filesystem::create_directories("/run/mount");
    const std::string ram = dir("later-hidden");
    auto v = makeVolumes();
    mountTmpfs(ram);
    ASSERT_TRUE(announced(*v, milliseconds(1000)));
    scan(*v);
    ASSERT_NE(letterOf(*v, ram), 0);
    ASSERT_TRUE(quiet(*v));

    const std::string id = mountId(ram);
    ASSERT_FALSE(id.empty());
    test::writeFile("/run/mount/utab",
                    "ID=" + id + " SRC=tmpfs TARGET=" + ram + " ROOT=/ OPTS=x-gvfs-hide\n");
    const int lock = ::open("/run/mount/utab.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ::close(lock);
    ASSERT_TRUE(announced(*v, milliseconds(1000)));
    EXPECT_TRUE(v->takeChanges());
    scan(*v);
    EXPECT_EQ(letterOf(*v, ram), 0);
}

// fstab may hide a mount that stays mounted: an edit of it counts as a change too.
TEST_F(MountWatchTest, AnEditOfFstabIsSeenAtTheNextScan) {
    const std::string ram = dir("to-hide");
    mountTmpfs(ram);
    const std::string fstab = tmp_ / "fstab";
    test::writeFile(fstab, "# nothing yet\n");
    LinuxVolumesOptions o;
    o.probePath = DRAVIK_PROBE_PATH;
    o.letterStore = &store_;
    o.fstab = fstab;
    LinuxVolumes v(o);
    scan(v);
    ASSERT_NE(letterOf(v, ram), 0);
    scan(v);
    const int reads = v.mountTableReads();
    test::writeFile(fstab, "tmpfs " + ram + " tmpfs defaults,x-gvfs-hide 0 0\n");
    scan(v);
    EXPECT_EQ(letterOf(v, ram), 0);
    EXPECT_EQ(v.mountTableReads(), reads + 1);
}

// A loop device set up and taken down is no drive until it is mounted, which the mount table
// tells: the kernel drops its notices before they wake the watch, and nothing is read again.
TEST_F(MountWatchTest, ALoopDeviceComingAndGoingWakesNothing) {
    REQUIRE_TOOL("losetup");
    auto v = makeVolumes();
    scan(*v);
    const int reads = v->mountTableReads();
    const int listings = v->opticalDriveListings();
    const std::string image = tmp_ / "blank.img";
    ASSERT_TRUE(run("truncate -s 8M " + image));
    ASSERT_TRUE(run("d=$(losetup -f --show " + image + ") && losetup -d $d"));
    EXPECT_FALSE(announced(*v, milliseconds(1000)));
    scan(*v);
    EXPECT_EQ(v->opticalDriveListings(), listings);
    EXPECT_EQ(v->mountTableReads(), reads);
}

// A mount table given as a file (as tests do) cannot be watched: it is read at every scan.
TEST(MountWatchFixtureTest, AMountTableFileIsReadEveryScan) {
    MemoryLetterStore store;
    LinuxVolumesOptions o;
    o.probePath = DRAVIK_PROBE_PATH;
    o.letterStore = &store;
    o.mountTable = test::fixture("desktop.mountinfo");
    o.fstab = test::fixture("desktop.fstab");
    o.sysfsRoot = "/nonexistent-sysfs";
    o.useUdev = false;
    LinuxVolumes v(o);
    scan(v);
    scan(v);
    EXPECT_EQ(v.mountTableReads(), 2);
    EXPECT_EQ(v.opticalDriveListings(), 2);
    EXPECT_EQ(v.changeHandle(), -1);
}

} // namespace
} // namespace dravik::volumes
