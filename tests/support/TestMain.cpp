// The one main of the widget tests: a QApplication on Qt's offscreen platform, or on the one
// DRAVIK_TEST_PLATFORM names (the desktop checks run some suites on X11). As root the process
// first takes a private mount namespace, so tests can make mounts that nobody else sees.
// The XDG state folder is a temporary one unless the test's environment names one.
#include "tests/support/PrivateMounts.h"

#include <QApplication>
#include <QTemporaryDir>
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
    const QByteArray platform = qgetenv("DRAVIK_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    // The program's state (the free-space history) goes to a folder of the test run's own,
    // never the user's.
    QTemporaryDir stateHome;
    // Nor do notices go to the user's desktop: the tests that show them start a bus of their
    // own and say so.
    if (qEnvironmentVariableIsEmpty("DRAVIK_TEST_BUS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    if (qEnvironmentVariableIsEmpty("XDG_STATE_HOME"))
        qputenv("XDG_STATE_HOME", stateHome.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
