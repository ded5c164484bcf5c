// The desktop launcher: a folder goes to the desktop's opener as one file URL of its exact
// bytes; the caller does not wait for the opener, and hears of a failure it reports later.
#include "platform/shell/Launcher.h"
#include "tests/platform/shell/StandInOpener.h"
#include "tests/support/CaseName.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <optional>

namespace dravik::test {
namespace {

// Runs the event loop until done() holds; false if it never did (a minute, far past any
// opener's start).
template <class Done>
bool waitFor(Done done) {
    QEventLoop loop;
    QTimer poll, limit;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(5);
    limit.start(60000);
    if (!done())
        loop.exec();
    return done();
}

TEST(DesktopLauncher, FileUrlNamesTheExactBytes) {
    EXPECT_EQ(DesktopLauncher::fileUrl("/srv/with blanks/R&D"), "file:///srv/with%20blanks/R%26D");
    EXPECT_EQ(DesktopLauncher::fileUrl("/srv/m\xfcsic"), "file:///srv/m%FCsic");
    EXPECT_EQ(DesktopLauncher::fileUrl("/srv/日"), "file:///srv/%E6%97%A5");
    EXPECT_EQ(DesktopLauncher::fileUrl("/-rf $(id)"), "file:///-rf%20%24%28id%29");
}

TEST(DesktopLauncher, FileUrlCarriesEveryByteOfThePath) {
    const QByteArray paths[] = {
        "/srv/caf\xe9",                                     // Latin-1, not UTF-8
        "/home/me/Tom & \"Jerry\" it's/-rf \xc3\x84gypten", // UTF-8 with a shell's specials
        "/a b/#?%25;=+",                                    // what a URL would read as its parts
        "/",
    };
    for (const QByteArray &path : paths) {
        const QByteArray encoded = DesktopLauncher::fileUrl(path);
        const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
        ASSERT_TRUE(url.isValid()) << path.toStdString();
        EXPECT_EQ(url.scheme(), "file");
        EXPECT_TRUE(url.host().isEmpty());
        EXPECT_FALSE(url.hasQuery());
        EXPECT_FALSE(url.hasFragment());
        ASSERT_TRUE(encoded.startsWith("file:///")) << encoded.toStdString();
        EXPECT_EQ(QByteArray::fromPercentEncoding(encoded.mid(7)), path) << encoded.toStdString();
    }
}

struct OpenerCase {
    const char *what;
    int exitCode;
    const char *toldContains; // null: nothing told
};

class DesktopLauncherOpener : public ::testing::TestWithParam<OpenerCase> {};

TEST_P(DesktopLauncherOpener, HandsOverWithoutWaitingAndTellsAFailureLater) {
    StandInOpener opener(GetParam().exitCode);
    DesktopLauncher launcher;
    std::optional<QString> told;
    ASSERT_TRUE(launcher.openFolder("/srv/m\xfcsic dir", [&](const QString &why) { told = why; }));
    // The opener is still running (it waits to be let go): the call did not wait for it.
    ASSERT_TRUE(waitFor([&] { return !opener.arguments().isEmpty(); }))
        << "the opener was never started";
    EXPECT_EQ(opener.arguments(), "file:///srv/m%FCsic%20dir\n") << "one argument, the URL";
    EXPECT_FALSE(told.has_value());
    opener.release();
    if (GetParam().toldContains) {
        ASSERT_TRUE(waitFor([&] { return told.has_value(); })) << "the failure was never told";
        EXPECT_TRUE(told->contains(QString::fromLatin1(GetParam().toldContains)))
            << told->toStdString();
    } else {
        // A second launch that fails, after the first one ended: once it is told, the first
        // one's end has been seen too, and it said nothing.
        ASSERT_TRUE(waitFor([&] { return opener.ended(); }));
        StandInOpener failing(3);
        std::optional<QString> second;
        ASSERT_TRUE(launcher.openFolder("/x", [&](const QString &why) { second = why; }));
        failing.release();
        ASSERT_TRUE(waitFor([&] { return second.has_value(); }));
        EXPECT_FALSE(told.has_value()) << told.value_or(QString()).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    ExitCodes, DesktopLauncherOpener,
    ::testing::Values(OpenerCase{"opened", 0, nullptr},
                      OpenerCase{"no_method_available", 3, "no program to open folders"},
                      OpenerCase{"action_failed", 4, "failed"}, OpenerCase{"other", 9, "code 9"}),
    caseName<OpenerCase>);

TEST(DesktopLauncher, AMissingOpenerIsToldAndAnEmptyPathIsRefused) {
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    DesktopLauncher launcher;
    std::optional<QString> told;
    EXPECT_TRUE(launcher.openFolder("/srv", [&](const QString &why) { told = why; }));
    EXPECT_TRUE(waitFor([&] { return told.has_value(); }));
    qputenv("PATH", path);
    EXPECT_FALSE(launcher.openFolder({}, [](const QString &) {}));
    EXPECT_FALSE(launcher.openFolder("relative/-rf", [](const QString &) {})) << "not a path";
}

} // namespace
} // namespace dravik::test
