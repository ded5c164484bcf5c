// Real widgets on Qt's offscreen platform, or on the one DRAVIK_TEST_PLATFORM names (the
// desktop checks run some of these on X11).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    const QByteArray platform = qgetenv("DRAVIK_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
