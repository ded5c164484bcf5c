// The main of the suites on real mounts: as root the process first takes a private mount
// namespace, before any thread exists, so its mounts are seen by nobody else.
#include "tests/platform/volumes/MountFixtures.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace dravik::volumes {
bool inPrivateNamespace = false;
std::string namespaceProblem = "not root";
} // namespace dravik::volumes

int main(int argc, char **argv) {
    using namespace dravik::volumes;
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            namespaceProblem = std::string("unshare failed: ") + std::strerror(errno);
        else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            namespaceProblem = std::string("making / private failed: ") + std::strerror(errno);
        else
            inPrivateNamespace = true;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
