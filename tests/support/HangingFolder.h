#pragma once
// A FUSE file system whose root read brings a few folders and then never answers, mounted in
// the test's private mount namespace (root only): the folder a stuck network share stands for.
// The read answers again once release() is called or the fixture ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace dravik::test {

class HangingFolder {
public:
    // Mounts at base/hung; empty problem() when it is mounted and hangs.
    HangingFolder(const std::string &hangFs, const std::string &base,
                  const std::vector<std::string> &folders) {
        if (hangFs.empty()) {
            problem_ = "built without libfuse3 (libfuse3-dev)";
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            problem_ = "no /dev/fuse";
            return;
        }
        flag_ = base + "/hangfs";
        mountPoint_ = base + "/hung";
        std::filesystem::create_directories(mountPoint_);
        std::ofstream list(flag_ + ".folders");
        for (const std::string &f : folders)
            list << f << '\n';
        list.close();
        std::ofstream(flag_ + ".readdir").close();
        server_ = ::fork();
        if (server_ == 0) {
            ::execl(hangFs.c_str(), "dravik-test-hangfs", flag_.c_str(), mountPoint_.c_str(), "-f",
                    nullptr);
            _exit(127);
        }
        for (int i = 0; i < 500 && !mounted(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!mounted())
            problem_ = "the FUSE test file system did not mount";
    }
    ~HangingFolder() {
        release();
        if (!mountPoint_.empty())
            ::umount2(mountPoint_.c_str(), MNT_DETACH);
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }
    HangingFolder(const HangingFolder &) = delete;
    HangingFolder &operator=(const HangingFolder &) = delete;

    const std::string &problem() const { return problem_; }
    const std::string &path() const { return mountPoint_; }
    // How many reads have begun to hang so far.
    int hangingReads() const {
        std::ifstream in(flag_ + ".hanging");
        int n = 0;
        for (std::string line; std::getline(in, line);)
            ++n;
        return n;
    }
    // Waits until that many have (a few seconds at the most); false if they never did.
    bool awaitHangingReads(int n) const {
        for (int i = 0; i < 1000 && hangingReads() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return hangingReads() >= n;
    }
    void release() {
        if (!flag_.empty())
            std::filesystem::remove(flag_ + ".readdir");
    }

private:
    bool mounted() const {
        std::ifstream in("/proc/self/mountinfo");
        std::string line;
        while (std::getline(in, line))
            if (line.find(" " + mountPoint_ + " ") != std::string::npos)
                return true;
        return false;
    }

    std::string flag_, mountPoint_, problem_;
    pid_t server_ = -1;
};

} // namespace dravik::test
