// The volume layer against real mounts: tmpfs, loop images, FUSE images and a FUSE file
// system that does not answer, all made in a private mount namespace that this test program
// enters at start (as root; every test skips otherwise).
#include "platform/registry/SaveQueue.h"
#include "platform/volumes/LinuxVolumes.h"
#include "platform/volumes/ProbeClient.h"
#include "platform/volumes/RegistryLetterStore.h"
#include "tests/platform/volumes/MountFixtures.h"
#include "tests/platform/volumes/TestSupport.h"

#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace dravik::volumes {

namespace {

TEST_F(RealMountsTest, RamDiskHasItsExactSize) {
    REQUIRE_NAMESPACE();
    const std::string target = dir("ram");
    mountTmpfs(target, "12m");
    auto v = makeVolumes();
    scan(*v);
    const char l = letterOf(*v, target);
    ASSERT_NE(l, 0);
    EXPECT_GT(l, 'C');
    EXPECT_EQ(v->driveType(l), DRIVE_RAMDISK);
    const auto space = v->diskFreeSpace(l);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->totalBytes, 12u * 1024 * 1024);
    EXPECT_EQ(space->freeBytes, space->totalBytes);
    const auto info = v->volumeInformation(l);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->fileSystemName, "tmpfs");
    EXPECT_EQ(info->volumeName, "");
    EXPECT_EQ(v->identity(l), "ram:" + target);
}

// A drive mounted read-only says so, and says otherwise once remounted for writing.
TEST_F(RealMountsTest, ReadOnlyMountsAreTold) {
    REQUIRE_NAMESPACE();
    const std::string writable = dir("writable");
    mountTmpfs(writable, "2m");
    const std::string fixed = dir("fixed");
    mountTmpfs(fixed, "2m");
    ASSERT_EQ(::mount("tmpfs", fixed.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    auto v = makeVolumes();
    scan(*v);
    ASSERT_NE(letterOf(*v, writable), 0);
    ASSERT_NE(letterOf(*v, fixed), 0);
    EXPECT_FALSE(v->readOnly(letterOf(*v, writable)));
    EXPECT_TRUE(v->readOnly(letterOf(*v, fixed)));
    ASSERT_EQ(::mount("tmpfs", fixed.c_str(), nullptr, MS_REMOUNT, nullptr), 0);
    scan(*v);
    EXPECT_FALSE(v->readOnly(letterOf(*v, fixed)));
}

TEST_F(RealMountsTest, RootIsC) {
    REQUIRE_NAMESPACE();
    auto v = makeVolumes();
    scan(*v);
    EXPECT_EQ(v->mountPoint('C'), "/");
    EXPECT_TRUE(v->diskFreeSpace('C'));
}

TEST_F(RealMountsTest, BindMountsAndMountsOnTopGiveOneRowPerDevice) {
    REQUIRE_NAMESPACE();
    const std::string ram = dir("ram");
    mountTmpfs(ram, "3m");
    std::filesystem::create_directories(ram + "/sub");
    const std::string bound = dir("bound");
    ASSERT_EQ(::mount((ram + "/sub").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0);
    mounts_.push_back(bound);
    const std::string stacked = dir("stacked");
    mountTmpfs(stacked, "7m");
    mountTmpfs(stacked, "5m"); // hides the first one

    auto v = makeVolumes();
    scan(*v);
    EXPECT_NE(letterOf(*v, ram), 0);
    EXPECT_EQ(letterOf(*v, bound), 0);
    int rows = 0;
    for (char l = 'C'; l <= 'Z'; ++l)
        rows += v->mountPoint(l) == stacked;
    EXPECT_EQ(rows, 1);
    const char top = letterOf(*v, stacked);
    ASSERT_NE(top, 0);
    ASSERT_TRUE(v->diskFreeSpace(top));
    EXPECT_EQ(v->diskFreeSpace(top)->totalBytes, 5u * 1024 * 1024);
}

TEST_F(RealMountsTest, MountPointsWithEscapedCharactersAreReadLikeAnyOther) {
    REQUIRE_NAMESPACE();
    const std::string odd = dir("My Ram\\disk\tÉté");
    mountTmpfs(odd, "4m");
    auto v = makeVolumes();
    scan(*v);
    const char l = letterOf(*v, odd);
    ASSERT_NE(l, 0);
    ASSERT_TRUE(v->diskFreeSpace(l));
    EXPECT_EQ(v->diskFreeSpace(l)->totalBytes, 4u * 1024 * 1024);
}

// x-gvfs-hide and x-gvfs-show given to mount(8) live in its utab, not in mountinfo.
TEST_F(RealMountsTest, GvfsOptionsGivenToMountAreHonoured) {
    REQUIRE_NAMESPACE();
    REQUIRE_TOOL("mount");
    mountTmpfs("/run"); // a utab of our own, seen only in this namespace
    const std::string hidden = dir("hidden"), plain = dir("plain");
    std::filesystem::create_directories("/run/shown");
    mountWith("mount -t tmpfs -o size=1m,x-gvfs-hide tmpfs " + hidden, hidden);
    mountWith("mount -t tmpfs -o size=1m tmpfs " + plain, plain);
    mountWith("mount -t tmpfs -o size=1m,x-gvfs-show tmpfs /run/shown", "/run/shown");
    auto v = makeVolumes();
    scan(*v);
    EXPECT_EQ(letterOf(*v, hidden), 0);
    EXPECT_NE(letterOf(*v, plain), 0);
    EXPECT_NE(letterOf(*v, "/run/shown"), 0);
    EXPECT_EQ(letterOf(*v, "/run"), 0);
}

struct LabelledImage {
    const char *name;
    const char *fileSystem;
    const char *tool;
    const char *make; // %s: the image
    const char *label;
    const char *size;
};

class LoopImageTest : public RealMountsTest, public ::testing::WithParamInterface<LabelledImage> {};

TEST_P(LoopImageTest, LabelAndFileSystemOfALoopMount) {
    REQUIRE_NAMESPACE();
    const LabelledImage &p = GetParam();
    REQUIRE_TOOL(p.tool);
    const std::string image = tmp_ / "disk.img";
    const std::string target = dir("disk");
    ASSERT_TRUE(run(std::string("truncate -s ") + p.size + " " + image));
    char make[512];
    std::snprintf(make, sizeof make, p.make, image.c_str());
    ASSERT_TRUE(run(make)) << make;
    mountWith("mount -o loop " + image + " " + target, target);

    // udev keeps no records of loop devices made here: the label comes from libblkid.
    auto v = makeVolumes();
    scan(*v);
    const char l = letterOf(*v, target);
    ASSERT_NE(l, 0);
    const auto info = v->volumeInformation(l);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->volumeName, p.label);
    EXPECT_EQ(info->fileSystemName, p.fileSystem);
    EXPECT_EQ(v->driveType(l), DRIVE_FIXED);
    EXPECT_EQ(v->identity(l).rfind("uuid:", 0), 0u) << v->identity(l);
    ASSERT_TRUE(v->diskFreeSpace(l));
    EXPECT_GT(v->diskFreeSpace(l)->totalBytes, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LoopImageTest,
    ::testing::Values(LabelledImage{"ext4", "ext4", "mkfs.ext4",
                                    "mkfs.ext4 -q -F -L 'Dravik Ext4' %s", "Dravik Ext4", "16M"},
                      LabelledImage{"ext4_accented", "ext4", "mkfs.ext4",
                                    "mkfs.ext4 -q -F -L 'Été Ø 2' %s", "Été Ø 2", "16M"},
                      LabelledImage{"xfs", "xfs", "mkfs.xfs", "mkfs.xfs -q -f -L DRAVIK_XFS %s",
                                    "DRAVIK_XFS", "320M"}),
    [](const auto &param) { return std::string(param.param.name); });

// Where udev has a record of the device, its label is the one shown, as lsblk does; the
// record keeps it escaped (ID_FS_LABEL_ENC).
TEST_F(RealMountsTest, LabelFromTheUdevDatabaseComesFirst) {
    REQUIRE_NAMESPACE();
    REQUIRE_TOOL("mkfs.ext4");
    const std::string image = tmp_ / "udev.img";
    ASSERT_TRUE(run("truncate -s 16M " + image + " && mkfs.ext4 -q -F -L ONDISK " + image));
    const std::string target = dir("udev");
    mountWith("mount -o loop " + image + " " + target, target);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // A udev database of our own, seen only in this namespace.
    mountTmpfs("/run");
    const std::string record = "/run/udev/data/b" + std::to_string(major(st.st_dev)) + ":" +
                               std::to_string(minor(st.st_dev));
    test::writeFile(record, "E:ID_FS_TYPE=ext4\n"
                            "E:ID_FS_UUID=5a1e2b3c-0000-4000-8000-000000000001\n"
                            "E:ID_FS_LABEL=My_Disk_2_\xc3\x9c\n"
                            "E:ID_FS_LABEL_ENC=My\\x20Disk\\x2f2\\x20\xc3\x9c\n");
    auto v = makeVolumes();
    scan(*v);
    const char l = letterOf(*v, target);
    ASSERT_NE(l, 0);
    ASSERT_TRUE(v->volumeInformation(l));
    EXPECT_EQ(v->volumeInformation(l)->volumeName, "My Disk/2 \xc3\x9c");
    EXPECT_EQ(v->volumeInformation(l)->fileSystemName, "ext4");
    EXPECT_EQ(v->identity(l), "uuid:5a1e2b3c-0000-4000-8000-000000000001");
}

TEST_F(RealMountsTest, VfatImageThroughFusefat) {
    REQUIRE_NAMESPACE();
    REQUIRE_TOOL("fusefat");
    REQUIRE_TOOL("mkfs.vfat");
    const std::string image = tmp_ / "fat.img";
    const std::string target = dir("fat");
    ASSERT_TRUE(run("mkfs.vfat -C " + image + " 4096 -n DRAVIKFAT"));
    mountWith("fusefat -o ro " + image + " " + target, target);
    auto v = makeVolumes();
    scan(*v);
    const char l = letterOf(*v, target);
    ASSERT_NE(l, 0);
    const auto info = v->volumeInformation(l);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->volumeName, "DRAVIKFAT");
    EXPECT_EQ(info->fileSystemName, "vfat");
    EXPECT_EQ(v->driveType(l), DRIVE_FIXED);
    EXPECT_EQ(v->identity(l), "fuse:" + image);
}

TEST_F(RealMountsTest, IsoImageThroughFuseisoIsOptical) {
    REQUIRE_NAMESPACE();
    REQUIRE_TOOL("fuseiso");
    REQUIRE_TOOL("genisoimage");
    const std::string image = tmp_ / "disc.iso";
    const std::string content = dir("content");
    test::writeFile(content + "/readme.txt", "hello\n");
    ASSERT_TRUE(run("genisoimage -quiet -V DRAVIK_ISO -o " + image + " " + content));
    const std::string target = dir("iso");
    // Relative paths, as a user types them: the image is found from the FUSE process.
    mountWith("cd " + tmp_.path() + " && fuseiso -n disc.iso iso", target);
    auto v = makeVolumes();
    scan(*v);
    const char l = letterOf(*v, target);
    ASSERT_NE(l, 0);
    EXPECT_EQ(v->driveType(l), DRIVE_CDROM);
    const auto info = v->volumeInformation(l);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->volumeName, "DRAVIK_ISO");
    EXPECT_EQ(info->fileSystemName, "iso9660");
}

TEST_F(RealMountsTest, ImageKeepsItsLetterWhenUnmountedRemountedAndAfterARestart) {
    REQUIRE_NAMESPACE();
    REQUIRE_TOOL("mkfs.ext4");
    const std::string image = tmp_ / "keep.img";
    ASSERT_TRUE(run("truncate -s 16M " + image + " && mkfs.ext4 -q -F -L KEEP " + image));
    const std::string first = dir("first");
    mountWith("mount -o loop " + image + " " + first, first);
    RegistryLetterStore store(tmp_ / "registry.reg");
    char letter = 0;
    {
        auto v = makeVolumes(&store);
        scan(*v);
        letter = letterOf(*v, first);
        ASSERT_NE(letter, 0);

        unmount(first);
        scan(*v);
        EXPECT_EQ(v->driveType(letter), DRIVE_NO_ROOT_DIR);
        EXPECT_FALSE(v->volumeInformation(letter));
        EXPECT_FALSE(v->diskFreeSpace(letter));

        const std::string other = dir("other");
        mountTmpfs(other);
        scan(*v);
        EXPECT_NE(letterOf(*v, other), letter); // the absent image's letter is reserved

        const std::string second = dir("second");
        mountWith("mount -o loop " + image + " " + second, second);
        scan(*v);
        EXPECT_EQ(letterOf(*v, second), letter);
        EXPECT_EQ(v->volumeInformation(letter)->volumeName, "KEEP");
    }
    RegistryLetterStore reopened(tmp_ / "registry.reg");
    auto restarted = makeVolumes(&reopened);
    scan(*restarted);
    EXPECT_EQ(letterOf(*restarted, tmp_ / "second"), letter);
    EXPECT_TRUE(store.takeProblems().empty());
}

TEST_F(RealMountsTest, LettersRunningOutTakeOverTheDriveUnseenLongest) {
    REQUIRE_NAMESPACE();
    auto v = makeVolumes();
    scan(*v);
    int used = 0;
    for (char l = 'D'; l <= 'Z'; ++l)
        used += v->driveType(l) != DRIVE_NO_ROOT_DIR;
    const int free = 23 - used;
    std::vector<std::string> rams;
    for (int i = 0; i <= free; ++i) { // one more than there are letters
        rams.push_back(dir("r" + std::to_string(i)));
        mountTmpfs(rams.back());
    }
    scan(*v);
    for (int i = 0; i < free; ++i)
        EXPECT_NE(letterOf(*v, rams[static_cast<size_t>(i)]), 0) << rams[static_cast<size_t>(i)];
    EXPECT_EQ(letterOf(*v, rams.back()), 0); // all letters held by present drives

    const char first = letterOf(*v, rams[0]);
    const char second = letterOf(*v, rams[1]);
    now_ = 2000;
    unmount(rams[1]); // away since 2000
    scan(*v);
    EXPECT_EQ(letterOf(*v, rams.back()), second); // the one left over gets the freed letter
    now_ = 3000;
    unmount(rams[0]); // away since 3000
    scan(*v);
    const std::string newcomer = dir("newcomer");
    const std::string later = dir("later");
    mountTmpfs(newcomer);
    now_ = 4000;
    scan(*v);
    EXPECT_EQ(letterOf(*v, newcomer), first);
    EXPECT_EQ(letterOf(*v, later), 0);
}

// The store on a read-only file system: letters still work for this run, from memory, and
// the failure is told once, not at every change.
TEST_F(RealMountsTest, ReadOnlyStoreKeepsLettersInMemoryAndTellsOnce) {
    REQUIRE_NAMESPACE();
    const std::string storeDir = dir("store");
    ASSERT_EQ(::mount("tmpfs", storeDir.c_str(), "tmpfs", MS_RDONLY, "size=1m"), 0);
    mounts_.push_back(storeDir);
    RegistryLetterStore store(storeDir + "/registry.reg");
    auto v = makeVolumes(&store);
    ::testing::internal::CaptureStderr();
    const std::string a = dir("a"), b = dir("b"), c = dir("c");
    mountTmpfs(a);
    scan(*v);
    const char first = letterOf(*v, a);
    ASSERT_NE(first, 0);
    mountTmpfs(b);
    for (int i = 0; i < 3; ++i)
        scan(*v);
    const char second = letterOf(*v, b);
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(letterOf(*v, a), first);
    unmount(a);
    mountTmpfs(c);
    scan(*v);
    EXPECT_NE(letterOf(*v, c), first); // still held for the drive that went away
    mountTmpfs(a);
    scan(*v);
    EXPECT_EQ(letterOf(*v, a), first);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_LE(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    const auto problems = store.takeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("registry.reg"), std::string::npos) << problems[0];
}

// The letter of a drive moved by editing the store file, as a user would.
TEST_F(RealMountsTest, LetterPinnedByEditingTheStoreFile) {
    REQUIRE_NAMESPACE();
    const std::string ram = dir("pinned");
    mountTmpfs(ram);
    const std::string path = tmp_ / "registry.reg";
    RegistryLetterStore store(path);
    auto v = makeVolumes(&store);
    scan(*v);
    const char was = letterOf(*v, ram);
    ASSERT_NE(was, 0);
    char pin = 0;
    for (char l = 'Z'; l > was && !pin; --l)
        if (v->driveType(l) == DRIVE_NO_ROOT_DIR && l != was)
            pin = l;
    ASSERT_NE(pin, 0);

    // Saves are written by the store's writer thread.
    ASSERT_TRUE(registry::SaveQueue::shared().waitIdle(std::chrono::seconds(10)));
    std::string text;
    {
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string from = std::string("\"\\\\DosDevices\\\\") + was + ":\"=\"ram:" + ram + "\"";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    text[at + from.find(':') - 1] = pin;
    std::ofstream(path, std::ios::in | std::ios::out) << text; // in place, as an editor may

    scan(*v);
    EXPECT_EQ(letterOf(*v, ram), pin);
    EXPECT_EQ(v->driveType(was), DRIVE_NO_ROOT_DIR);
    ASSERT_TRUE(registry::SaveQueue::shared().waitIdle(std::chrono::seconds(10)));
    RegistryLetterStore reopened(path);
    auto restarted = makeVolumes(&reopened);
    scan(*restarted);
    EXPECT_EQ(letterOf(*restarted, ram), pin);
}

TEST_F(HungMountTest, ScanKeepsItsDeadlineAndTheDriveReadsAgainOnceItAnswers) {
    auto v = makeVolumes();
    auto t = Clock::now();
    scan(*v);
    const long long firstScan = millisSince(t);
    EXPECT_LT(firstScan, 1500);
    const char hung = letterOf(*v, hung_);
    const char healthy = letterOf(*v, healthy_);
    ASSERT_NE(hung, 0);
    ASSERT_NE(healthy, 0);
    EXPECT_EQ(v->driveType(hung), DRIVE_FIXED);
    EXPECT_FALSE(v->volumeInformation(hung));
    EXPECT_FALSE(v->diskFreeSpace(hung));
    ASSERT_TRUE(v->diskFreeSpace(healthy)); // the others still answer in the same scan
    EXPECT_EQ(v->diskFreeSpace(healthy)->totalBytes, 2u * 1024 * 1024);

    // The stuck call is not sent again, so the next scan does not wait for it.
    t = Clock::now();
    scan(*v);
    EXPECT_LT(millisSince(t), 200);
    EXPECT_FALSE(v->diskFreeSpace(hung));
    EXPECT_TRUE(v->diskFreeSpace(healthy));
    t = Clock::now();
    v->beginScan(hung); // a one-drive refresh of the stuck drive returns at once too
    EXPECT_LT(millisSince(t), 200);
    EXPECT_FALSE(v->diskFreeSpace(hung));

    release();
    std::optional<FreeSpace> space;
    for (int i = 0; i < 100 && !space; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        scan(*v);
        space = v->diskFreeSpace(hung);
    }
    ASSERT_TRUE(space);
    EXPECT_EQ(space->totalBytes, 1000u * 4096);
    EXPECT_EQ(space->freeBytes, 500u * 4096);
    ASSERT_TRUE(v->volumeInformation(hung));
    EXPECT_EQ(v->volumeInformation(hung)->fileSystemName, "dravik-test-hangfs");
}

// A file system may report any counts: sizes past 64 bits are clamped, not wrapped, and
// free space is never more than the total.
TEST_F(HungMountTest, HugeAndContradictoryCountsGiveSoundSizes) {
    const struct {
        const char *what;
        const char *sizes; // fragment size, blocks, free, available
        std::uint64_t free, total;
    } cases[] = {
        {"2^62 blocks of 4 KiB", "4096 4611686018427387904 4611686018427387904 4611686018427387904",
         UINT64_MAX, UINT64_MAX},
        {"more available than total", "4096 1000 3000 2000", 1000u * 4096, 1000u * 4096},
    };
    release();
    for (const auto &c : cases) {
        test::writeFile(flag_ + ".sizes", c.sizes);
        auto v = makeVolumes();
        scan(*v);
        const auto space = v->diskFreeSpace(letterOf(*v, hung_));
        ASSERT_TRUE(space) << c.what;
        EXPECT_EQ(space->freeBytes, c.free) << c.what;
        EXPECT_EQ(space->totalBytes, c.total) << c.what;
    }
}

TEST_F(HungMountTest, ProgramEndsWhileTheProbeIsStuck) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        {
            auto v = makeVolumes();
            scan(*v);
            const bool stuck = !v->diskFreeSpace(letterOf(*v, hung_));
            const char answer = stuck ? 'S' : 'A';
            if (::write(report[1], &answer, 1) != 1)
                _exit(3);
        } // the layer goes away with its probe stuck
        std::exit(0);
    }
    ::close(report[1]);
    char answer = 0;
    EXPECT_EQ(::read(report[0], &answer, 1), 1);
    ::close(report[0]);
    EXPECT_EQ(answer, 'S');
    int status = -1;
    pid_t done = 0;
    const auto t = Clock::now();
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && millisSince(t) < 3000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        FAIL() << "the program could not end while its probe was stuck";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The probe's own threads, how often they have woken up from a wait so far, and the CPU time
// they have used (clock ticks). Being taken off the CPU by others is not counted: on a busy
// machine that says nothing about the probe.
struct ProbeActivity {
    int threads = 0;
    long long wakeUps = 0;
    long long cpuTicks = 0;
};

ProbeActivity activityOf(pid_t pid) {
    ProbeActivity a;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto &task : std::filesystem::directory_iterator(tasks, ec)) {
        ++a.threads;
        std::ifstream in(task.path() / "status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                a.wakeUps += std::stoll(line.substr(line.find(':') + 1));
        std::ifstream statFile(task.path() / "stat");
        std::string stat;
        std::getline(statFile, stat);
        // utime and stime: the 12th and 13th fields after the name's closing parenthesis.
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int i = 0; i < 11; ++i)
            fields >> field;
        long long utime = 0, stime = 0;
        fields >> utime >> stime;
        a.cpuTicks += utime + stime;
    }
    return a;
}

TEST_F(HungMountTest, ProbeNeitherSpinsNorAddsThreadsWhileACallStaysStuck) {
    auto v = makeVolumes();
    scan(*v);
    scan(*v);
    const pid_t probe = v->probePid();
    ASSERT_GT(probe, 0);
    const int threads = activityOf(probe).threads;
    ASSERT_GT(threads, 0);
    // Scans keep coming while the mount hangs: the stuck call is not issued again, so no
    // thread is added for it.
    for (int i = 0; i < 20; ++i) {
        scan(*v);
        EXPECT_FALSE(v->diskFreeSpace(letterOf(*v, hung_)));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(activityOf(probe).threads, threads);
    // Between scans a probe with one stuck call sleeps: it neither polls (wakes up again and
    // again) nor spins (uses the CPU without waiting).
    const ProbeActivity before = activityOf(probe);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const ProbeActivity after = activityOf(probe);
    EXPECT_LT(after.wakeUps - before.wakeUps, 20);
    EXPECT_LT(after.cpuTicks - before.cpuTicks, ::sysconf(_SC_CLK_TCK) / 10) << "0.1 s of CPU";
}

// What a descriptor of the probe refers to ("" if it has none by that number).
std::string probeDescriptor(pid_t pid, int fd) {
    char buf[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

TEST(ProbeTest, ProbeHoldsNothingOfTheProgram) {
    // Stands for the display connection and the single-instance lock: inheritable on purpose.
    TempDir tmp;
    const int lock = ::open((tmp / "lock").c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(lock, 0);
    MemoryLetterStore store;
    LinuxVolumesOptions o;
    o.probePath = DRAVIK_PROBE_PATH;
    o.letterStore = &store;
    LinuxVolumes v(o);
    scan(v);
    ASSERT_TRUE(v.diskFreeSpace('C'));
    const pid_t probe = v.probePid();
    std::vector<int> held;
    int ownTimers = 0; // the probe's watchdog, period and beat are nothing of the program's
    std::error_code ec;
    for (const auto &e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(probe) + "/fd", ec)) {
        const int fd = std::stoi(e.path().filename().string());
        if (fd > 2 && probeDescriptor(probe, fd) == "anon_inode:[timerfd]")
            ++ownTimers;
        else
            held.push_back(fd);
    }
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<int>{0, 1, 2}));
    EXPECT_LE(ownTimers, 3);
    EXPECT_EQ(probeDescriptor(probe, 0).rfind("socket:", 0), 0u) << probeDescriptor(probe, 0);
    EXPECT_EQ(probeDescriptor(probe, 1), "/dev/null");
    EXPECT_EQ(probeDescriptor(probe, 2), "/dev/null");
    ::close(lock);
}

TEST(ProbeTest, EndedProbesAreReaped) {
    MemoryLetterStore store;
    LinuxVolumesOptions o;
    o.probePath = DRAVIK_PROBE_PATH;
    o.letterStore = &store;
    pid_t last = -1;
    {
        LinuxVolumes v(o);
        scan(v);
        const pid_t killed = v.probePid();
        ASSERT_GT(killed, 0);
        ::kill(killed, SIGKILL); // dies on its own, as far as the layer knows
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            scan(v);
        }
        EXPECT_TRUE(v.diskFreeSpace('C'));
        errno = 0;
        EXPECT_EQ(::waitpid(killed, nullptr, WNOHANG), -1) << "the dead probe was left a zombie";
        EXPECT_EQ(errno, ECHILD);
        last = v.probePid();
    }
    errno = 0;
    EXPECT_EQ(::waitpid(last, nullptr, WNOHANG), -1)
        << "the probe of a closed layer was left a zombie";
    EXPECT_EQ(errno, ECHILD);
}

TEST(ProbeTest, DeadProbeIsStartedAgain) {
    MemoryLetterStore store;
    LinuxVolumesOptions o;
    o.probePath = DRAVIK_PROBE_PATH;
    o.letterStore = &store;
    LinuxVolumes v(o);
    scan(v);
    ASSERT_TRUE(v.diskFreeSpace('C'));
    const pid_t first = v.probePid();
    ASSERT_GT(first, 0);
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    scan(v);
    EXPECT_TRUE(v.diskFreeSpace('C'));
    EXPECT_NE(v.probePid(), first);
    EXPECT_GT(v.probePid(), 0);
}

TEST(ProbeTest, MissingProbeMakesDrivesUnreadableNotACrash) {
    MemoryLetterStore store;
    LinuxVolumesOptions o;
    o.probePath = "/nonexistent/dravik-probe";
    o.letterStore = &store;
    LinuxVolumes v(o);
    const auto t = Clock::now();
    scan(v);
    EXPECT_LT(millisSince(t), 1500);
    EXPECT_EQ(v.mountPoint('C'), "/");
    EXPECT_FALSE(v.diskFreeSpace('C'));
}

} // namespace
} // namespace dravik::volumes
