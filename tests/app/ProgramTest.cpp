// The built program as a user starts it: what it does before any window exists, that is the
// single-instance guard and the choice of display. Offscreen stands in for a display.
#include "platform/system/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("runtime"));
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DRAVIK_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        env.insert("DRAVIK_REGISTRY", store());
        env.insert("XDG_RUNTIME_DIR", runtime());
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("HOME", dir.filePath("home"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
    }

    QString runtime() const { return dir.filePath("runtime"); }
    QString store() const { return dir.filePath("registry.reg"); }

    void launch() {
        program.setProcessEnvironment(env);
        program.setProgram(QStringLiteral(DRAVIK_PROGRAM));
        program.start();
        ASSERT_TRUE(program.waitForStarted(3000)) << DRAVIK_PROGRAM;
    }

    // The program got as far as loading its settings (the load creates the store's keys) and
    // is still running.
    ::testing::AssertionResult runsItsWindow() {
        for (int i = 0; i < 100 && !QFile::exists(store()); ++i)
            if (program.waitForFinished(50))
                return ::testing::AssertionFailure()
                       << "ended with " << program.exitCode() << ": "
                       << program.readAllStandardError().toStdString();
        if (!QFile::exists(store()))
            return ::testing::AssertionFailure() << "never loaded its settings";
        if (program.waitForFinished(300))
            return ::testing::AssertionFailure() << "ended after loading its settings";
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir dir;
    QProcessEnvironment env;
    QProcess program;
};

TEST_F(Program, ASecondCopyEndsSilentlyBeforeTouchingTheStore) {
    dravik::SingleInstance first(runtime());
    ASSERT_EQ(first.tryAcquire(), dravik::SingleInstance::Result::Acquired);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    launch();
    ASSERT_TRUE(program.waitForFinished(5000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardError(), QByteArray());
    EXPECT_FALSE(QFile::exists(store()));
}

// Without a place for the lock the user still gets the gadget: it runs unguarded and says why.
TEST_F(Program, WithoutAUsableLockDirectoryItStillRuns) {
    const struct {
        const char *what;
        QString directory;
    } cases[] = {
        {"missing", dir.filePath("no-such-dir")},
        {"a file", dir.filePath("a-file")},
    };
    QFile file(dir.filePath("a-file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    for (const auto &c : cases) {
        QFile::remove(store());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DRAVIK_RUNTIME_DIR", c.directory);
        launch();
        EXPECT_TRUE(runsItsWindow()) << c.what;
        program.kill();
        program.waitForFinished(3000);
        EXPECT_TRUE(program.readAllStandardError().contains("single-instance lock")) << c.what;
    }
}

// No display to show the window on: a plain message and exit code 1, not a crash, and the
// store is left alone.
TEST_F(Program, WithoutADisplayItSaysSoAndEnds) {
    const struct {
        const char *what;
        const char *display;
        const char *wayland;
        const char *message;
    } cases[] = {
        {"no display at all", nullptr, nullptr, "no display"},
        {"a Wayland session without XWayland", nullptr, "wayland-0", "XWayland"},
        {"an X display that does not answer", ":987", nullptr, "cannot open the X display :987"},
    };
    for (const auto &c : cases) {
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        if (c.display)
            env.insert("DISPLAY", c.display);
        if (c.wayland)
            env.insert("WAYLAND_DISPLAY", c.wayland);
        launch();
        ASSERT_TRUE(program.waitForFinished(5000)) << c.what;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.what << ": crashed";
        EXPECT_EQ(program.exitCode(), 1) << c.what;
        const QByteArray err = program.readAllStandardError();
        EXPECT_TRUE(err.contains(c.message)) << c.what << ": " << err.toStdString();
        EXPECT_FALSE(QFile::exists(store())) << c.what;
        EXPECT_FALSE(QFile::exists(QDir(runtime()).filePath("dravik.lock"))) << c.what;
    }
}

} // namespace
