// Runs the settings tests with a QApplication on the offscreen platform. As root the process
// first takes a private mount namespace, so tests can make read-only mounts that nobody else sees.
#include "tests/settings/PrivateMounts.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace dravik::test {
bool privateMountsAvailable = false;
}

int main(int argc, char **argv) {
    // Before any thread exists: a threaded process cannot leave its mount namespace.
    if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        dravik::test::privateMountsAvailable = true;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
