// The built program as a user starts it: what it does before any window exists, that is the
// single-instance guard and the choice of display. Offscreen stands in for a display.
#include "platform/system/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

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

namespace {

TEST_F(Program, HelpVersionAndBadOptionsAnswerWithoutADisplay) {
    // Another copy holds the lock and there is no display: neither may matter.
    dravik::SingleInstance first(runtime());
    ASSERT_EQ(first.tryAcquire(), dravik::SingleInstance::Result::Acquired);
    const struct {
        QStringList arguments;
        int exitCode;
        const char *out; // what stdout holds (empty: nothing)
        const char *err; // what stderr holds (empty: nothing)
    } cases[] = {
        {{"--help"}, 0, "Usage: dravik", ""},
        {{"-h"}, 0, "--version", ""},
        {{"--version"}, 0, "dravik " DRAVIK_VERSION "\n", ""},
        {{"-v"}, 0, "dravik " DRAVIK_VERSION "\n", ""},
        {{"-platform", "offscreen", "--help"}, 0, "Usage: dravik", ""},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
        {{"-x"}, 2, "", "unknown option '-x'"},
        {{"stray"}, 2, "", "unexpected argument 'stray'"},
        {{"-platform"}, 2, "", "option '-platform' needs a value"},
        {{"-platform", "offscreen", "--bogus"}, 2, "", "unknown option '--bogus'"},
    };
    for (const auto &c : cases) {
        const QString what = c.arguments.join(QLatin1Char(' '));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(DRAVIK_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(5000)) << what.toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << what.toStdString();
        EXPECT_EQ(program.exitCode(), c.exitCode) << what.toStdString();
        const QByteArray out = program.readAllStandardOutput();
        const QByteArray err = program.readAllStandardError();
        if (*c.out)
            EXPECT_TRUE(out.contains(c.out)) << what.toStdString() << ": " << out.toStdString();
        else
            EXPECT_EQ(out, QByteArray()) << what.toStdString();
        if (*c.err)
            EXPECT_TRUE(err.contains(c.err)) << what.toStdString() << ": " << err.toStdString();
        else
            EXPECT_EQ(err, QByteArray()) << what.toStdString();
        EXPECT_FALSE(QFile::exists(store())) << what.toStdString();
    }
}

// Qt's own options are still Qt's: -platform picks the platform without QT_QPA_PLATFORM.
TEST_F(Program, QtsOwnOptionsStillWork) {
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(DRAVIK_PROGRAM), {"-platform", "offscreen"});
    ASSERT_TRUE(program.waitForStarted(3000));
    EXPECT_TRUE(runsItsWindow());
}

// The probe the program started: its only child once the first scan ran.
pid_t childOf(qint64 parent) {
    const QString path = QStringLiteral("/proc/%1/task/%1/children").arg(parent);
    for (int i = 0; i < 200; ++i) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray words = f.readAll().trimmed();
            if (!words.isEmpty())
                return static_cast<pid_t>(words.split(' ').first().toLong());
        }
        QThread::msleep(25);
    }
    return -1;
}

// True once the process has ended (a pidfd turns readable), within the time given.
bool ends(pid_t pid, int milliseconds) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, milliseconds) == 1;
    ::close(fd);
    return ended;
}

// Ended from outside, the program goes as a window closed by the session does: exit code 0,
// nothing saved, the lock and the probe gone.
TEST_F(Program, EndingSignalsEndItCleanlyAndSaveNothing) {
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string what = strsignal(number);
        QFile::remove(store());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        launch();
        ASSERT_TRUE(runsItsWindow()) << what;
        const pid_t probe = childOf(program.processId());
        ASSERT_GT(probe, 0) << what << ": no probe was started";
        QFile file(store());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        file.close();

        ::kill(static_cast<pid_t>(program.processId()), number);
        ASSERT_TRUE(program.waitForFinished(5000)) << what;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(program.exitCode(), 0)
            << what << ": " << program.readAllStandardError().toStdString();
        EXPECT_FALSE(QFile::exists(QDir(runtime()).filePath("dravik.lock"))) << what;
        EXPECT_TRUE(ends(probe, 3000)) << what << ": the probe outlived the program";
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), stored) << what << ": something was saved";
        file.close();
    }
}

// A signal that comes while the window is still being set up (its first refresh lets events
// run before the event loop starts) ends it all the same.
TEST_F(Program, AnEndingSignalDuringStartUpEndsItToo) {
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (int delay = 0; delay < 40; delay += 4) {
        QFile::remove(store());
        launch();
        // The store is made by the settings' load, just before the rows and the first refresh.
        for (int i = 0; i < 400 && !QFile::exists(store()); ++i)
            QThread::usleep(500);
        ASSERT_TRUE(QFile::exists(store())) << "never loaded its settings";
        QThread::msleep(static_cast<unsigned long>(delay));
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        ASSERT_TRUE(program.waitForFinished(5000)) << "still running " << delay << " ms in";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << delay << " ms in";
        EXPECT_EQ(program.exitCode(), 0) << delay << " ms in";
    }
}

} // namespace
