/*
 * Gives tests real mounts to scan and undoes them afterwards. RealMountsTest makes directories
 * under one temporary directory, records each mount its helpers make, and takes down those still
 * recorded in TearDown. HungMountTest adds a forked server process whose file system holds its
 * answers while a flag file exists, beside a healthy tmpfs. Its TearDown has to let stuck calls go
 * before it ends the server, and runs the base clean-up last.
 */
#pragma once
// The fixtures of the tests on real mounts: a private mount namespace entered at start (as
// root; every test skips otherwise), tmpfs and loop mounts made and cleaned up, and a FUSE
// file system that does not answer until the test lets it.
#include "platform/volumes/LinuxVolumes.h"
#include "platform/volumes/RegistryLetterStore.h"
#include "tests/platform/volumes/TestSupport.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace dravik::volumes {

using Clock = std::chrono::steady_clock;
using test::haveTool;
using test::pumpFor;
using test::run;
using test::scan;
using test::settle;
using test::TempDir;

// Set by main() before any test runs.
extern bool inPrivateNamespace;
extern std::string namespaceProblem;

// GTEST_SKIP returns from the function it stands in, so this ends a test only when used directly
// in the test body, not in a helper.
#define REQUIRE_NAMESPACE()                                                                        \
    do {                                                                                           \
        if (!inPrivateNamespace)                                                                   \
            GTEST_SKIP() << "needs a private mount namespace: " << namespaceProblem;               \
    } while (0)

#define REQUIRE_TOOL(name)                                                                         \
    do {                                                                                           \
        if (!haveTool(name))                                                                       \
            GTEST_SKIP() << name << " is not installed";                                           \
    } while (0)

// Goes up from C, so the lowest letter wins if two share a mount point; 0 means no letter has it.
inline char letterOf(VolumeQueries &v, const std::string &mountPoint) {
    for (char l = 'C'; l <= 'Z'; ++l)
        if (v.mountPoint(l) == mountPoint)
            return l;
    return 0;
}

inline long long millisSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

class RealMountsTest : public ::testing::Test {
protected:
    // Newest first, so that a mount made inside another goes before the one beneath it; MNT_DETACH
    // works even on a busy mount.
    void TearDown() override {
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
    }

    // The clock reads now_ through this fixture, so the result must not outlive it; a test moves
    // time by setting now_.
    std::unique_ptr<LinuxVolumes> makeVolumes(LetterStore *store = nullptr) {
        LinuxVolumesOptions o;
        o.probePath = DRAVIK_PROBE_PATH;
        o.letterStore = store ? store : &store_;
        o.now = [this] { return now_; };
        return std::make_unique<LinuxVolumes>(o);
    }

    std::string dir(const std::string &name) {
        const std::string path = tmp_ / name;
        std::filesystem::create_directories(path);
        return path;
    }

    // A failed ASSERT returns from this helper only: the test body goes on, and the target is not
    // recorded.
    void mountTmpfs(const std::string &target, const std::string &size = "1m") {
        ASSERT_EQ(::mount("tmpfs", target.c_str(), "tmpfs", 0, ("size=" + size).c_str()), 0)
            << target;
        mounts_.push_back(target);
    }

    // Runs a mount command and remembers its target for clean-up.
    void mountWith(const std::string &command, const std::string &target) {
        ASSERT_TRUE(run(command)) << command;
        mounts_.push_back(target);
    }

    // With no MNT_DETACH, a mount still in use fails with EBUSY instead of lingering unseen.
    void unmount(const std::string &target) {
        ASSERT_EQ(::umount2(target.c_str(), 0), 0) << target;
        std::erase(mounts_, target);
    }

    TempDir tmp_;
    MemoryLetterStore store_;
    std::int64_t now_ = 1000;
    std::vector<std::string> mounts_;
};

// A mount whose statfs never answers until the test lets it.
class HungMountTest : public RealMountsTest {
protected:
    void SetUp() override {
        if (!inPrivateNamespace)
            GTEST_SKIP() << "needs a private mount namespace: " << namespaceProblem;
        if (std::string(DRAVIK_HANGFS_PATH).empty())
            GTEST_SKIP() << "built without libfuse3 (libfuse3-dev)";
        if (::access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "no /dev/fuse";
        flag_ = tmp_ / "hold";
        test::writeFile(flag_, "");
        hung_ = dir("hung");
        server_ = ::fork();
        if (server_ == 0) {
            ::execl(DRAVIK_HANGFS_PATH, "dravik-test-hangfs", flag_.c_str(), hung_.c_str(), "-f",
                    nullptr);
            // Reached only if execl fails; _exit skips the exit handlers and unflushed output
            // copied from the test process.
            _exit(127);
        }
        // 500 tries 10 ms apart: about 5 s for the server to mount.
        for (int i = 0; i < 500 && !mounted(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(mounted()) << "the FUSE test file system did not mount";
        healthy_ = dir("healthy");
        mountTmpfs(healthy_, "2m");
    }
    // Runs after a skipped SetUp too, when hung_ is still empty and server_ still -1; kill(-1)
    // would signal every process it may. Releasing first matters because waitpid has no time
    // limit.
    void TearDown() override {
        release();
        if (!hung_.empty())
            ::umount2(hung_.c_str(), MNT_DETACH);
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
        RealMountsTest::TearDown();
    }
    // The spaces make it match a whole field: a path ending in /hung does not match /hung2.
    bool mounted() const {
        std::ifstream in("/proc/self/mountinfo");
        std::string line;
        while (std::getline(in, line))
            if (line.find(" " + hung_ + " ") != std::string::npos)
                return true;
        return false;
    }
    // Harmless to repeat: removing a file already gone returns false and does not throw.
    void release() { std::filesystem::remove(flag_); }

    std::string flag_, hung_, healthy_;
    pid_t server_ = -1;
};

} // namespace dravik::volumes
