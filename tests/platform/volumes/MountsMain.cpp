// The main of the suites on real mounts: as root the process first takes a private mount
// namespace, before any thread exists, so its mounts are seen by nobody else.
#include "tests/platform/volumes/MountFixtures.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace dravik::volumes {
bool inPrivateNamespace = false;
std::string namespaceProblem = "not root";
} // namespace dravik::volumes

namespace {

// mount(8) keeps its own options of every mount in /run/mount/utab, which is the machine's
// even in a private namespace: an empty one of this process's own keeps its mounts' lines
// from other tests' watches, and theirs from this one's.
bool ownUtab() {
    ::mkdir("/run/mount", 0755);
    return ::mount("dravik-utab", "/run/mount", "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") == 0;
}

} // namespace

int main(int argc, char **argv) {
    using namespace dravik::volumes;
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            namespaceProblem = std::string("unshare failed: ") + std::strerror(errno);
        else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            namespaceProblem = std::string("making / private failed: ") + std::strerror(errno);
        else if (!ownUtab())
            namespaceProblem = std::string("no utab of its own: ") + std::strerror(errno);
        else
            inPrivateNamespace = true;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
