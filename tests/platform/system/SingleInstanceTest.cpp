/*
 * Checks who gets the lock of a directory and what the others are told: Acquired, HeldByOther or
 * Unavailable. Where a second process is needed, forkHolder() takes the lock in a child and
 * killAndReap() ends that child with no cleanup. Other tests write or open the lock file by hand
 * and set its times back, to tell a leftover from a file in use. The last two check how the lock's
 * directory is chosen from environment variables, which they change for the whole process.
 */
#include "platform/system/SingleInstance.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using dravik::SingleInstance;

extern char **environ;

namespace {

// Each case gets its own lock directory.
class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Runs `body` in a forked child that reports through a pipe, then is killed with SIGKILL,
    // so that nothing of it (destructors, unlock) runs.
    template <typename Body>
    pid_t forkHolder(Body body) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        // The child answers one byte once body() has run, so forkHolder() returns only when the
        // lock is taken or refused. It leaves by _exit or a signal and so never runs the parent's
        // test code or exit handlers.
        if (pid == 0) {
            close(ready[0]);
            const char answer = body() ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1)
                _exit(2);
            // Keeps the process, and with it the lock, alive until killAndReap().
            pause();
            _exit(0);
        }
        // With the parent's copy of the write end closed, a child that dies without answering
        // gives the read an end of file instead of a wait without end.
        close(ready[1]);
        char answer = 0;
        EXPECT_EQ(read(ready[0], &answer, 1), 1);
        close(ready[0]);
        EXPECT_EQ(answer, 'y') << "the child could not take the lock";
        return pid;
    }

    static void killAndReap(pid_t pid) {
        kill(pid, SIGKILL);
        // Waiting matters: once it returns, the child's descriptors are closed, and its PID no
        // longer exists as a zombie, which a check by PID would still find.
        waitpid(pid, nullptr, 0);
    }
};

TEST_F(SingleInstanceTest, SecondCopyIsRefusedWhileTheFirstHoldsTheLock) {
    SingleInstance first(dir.path());
    ASSERT_EQ(first.tryAcquire(), SingleInstance::Result::Acquired);
    EXPECT_TRUE(first.isHeld());

    SingleInstance second(dir.path());
    EXPECT_EQ(second.tryAcquire(), SingleInstance::Result::HeldByOther);
    EXPECT_FALSE(second.isHeld());
}

TEST_F(SingleInstanceTest, ALockHeldByAnotherLiveProcessIsRefused) {
    const QString path = dir.path();
    const pid_t holder = forkHolder([&] {
        // Static, so that it outlives the lambda: a local one would release the lock on return,
        // while the child still waits in pause().
        static SingleInstance lock(path);
        return lock.tryAcquire() == SingleInstance::Result::Acquired;
    });
    SingleInstance next(path);
    EXPECT_EQ(next.tryAcquire(), SingleInstance::Result::HeldByOther);
    killAndReap(holder);
}

TEST_F(SingleInstanceTest, TheLockOfAKilledCopyIsTakenOverAtOnce) {
    const QString path = dir.path();
    const pid_t holder = forkHolder([&] {
        static SingleInstance lock(path);
        return lock.tryAcquire() == SingleInstance::Result::Acquired;
    });
    killAndReap(holder);
    // Makes sure there is a leftover to take over; with no file the last check would prove
    // nothing.
    ASSERT_TRUE(QFile::exists(SingleInstance(path).lockFilePath()))
        << "the killed copy left its lock";

    SingleInstance next(path);
    EXPECT_EQ(next.tryAcquire(), SingleInstance::Result::Acquired);
}

TEST_F(SingleInstanceTest, AProcessStartedByTheHolderDoesNotKeepTheLock) {
    const QString path = dir.path();
    pid_t grandchild = 0;
    // Made before the fork so that both processes have it; it carries the PID of the started
    // program, which only the holder learns.
    int pidPipe[2];
    ASSERT_EQ(pipe(pidPipe), 0);
    const pid_t holder = forkHolder([&] {
        static SingleInstance lock(path);
        if (lock.tryAcquire() != SingleInstance::Result::Acquired)
            return false;
        // Like the probe the volume layer starts: a program run after the lock was taken.
        pid_t started = 0;
        char sleepPath[] = "/bin/sleep", seconds[] = "30";
        char *argv[] = {sleepPath, seconds, nullptr};
        // No file actions or attributes are given, so the program inherits each descriptor not
        // marked close-on-exec. A lock tied to such a descriptor would outlast the holder for the
        // 30 seconds of the sleep.
        if (posix_spawn(&started, sleepPath, nullptr, nullptr, argv, environ) != 0)
            return false;
        return write(pidPipe[1], &started, sizeof started) == sizeof started;
    });
    ASSERT_EQ(read(pidPipe[0], &grandchild, sizeof grandchild), ssize_t(sizeof grandchild));
    close(pidPipe[0]);
    close(pidPipe[1]);
    killAndReap(holder);
    // Signal 0 delivers nothing and only asks whether the process exists. Had the program ended
    // already, the takeover below would not show that it left the lock alone.
    ASSERT_EQ(kill(grandchild, 0), 0) << "the started program should still run";

    SingleInstance next(path);
    EXPECT_EQ(next.tryAcquire(), SingleInstance::Result::Acquired);
    // It is the holder's child, not this process's, so it can be killed here but not waited for.
    kill(grandchild, SIGKILL);
}

TEST_F(SingleInstanceTest, AReleasedLockCanBeTakenAgain) {
    {
        // The destructor at the end of this block is what releases the lock.
        SingleInstance first(dir.path());
        ASSERT_EQ(first.tryAcquire(), SingleInstance::Result::Acquired);
    }
    SingleInstance second(dir.path());
    EXPECT_EQ(second.tryAcquire(), SingleInstance::Result::Acquired);
}

TEST_F(SingleInstanceTest, AMissingDirectoryIsReportedNotMistakenForAnotherCopy) {
    SingleInstance lock(dir.filePath("missing"));
    EXPECT_EQ(lock.tryAcquire(), SingleInstance::Result::Unavailable);
    EXPECT_TRUE(lock.problem().contains(dir.filePath("missing"))) << lock.problem().toStdString();
}

// Lock files no live copy holds, of kinds the PID check cannot judge: a copy killed before it
// wrote its lock, a file cut short, one written while the machine had another name. Left
// alone, each would make every later start end at once as "another copy".
TEST_F(SingleInstanceTest, ALeftoverLockThatNamesNoJudgeableHolderIsTakenOver) {
    // The last case uses this process's own PID, which is alive: a check that looked at the PID
    // and ignored the host name would take the lock for held.
    const struct {
        const char *what;
        QByteArray contents;
    } cases[] = {
        {"empty", ""},
        {"cut short", "12"},
        {"not a lock", "garbage\n"},
        {"another host, dead PID", "999999\ndravik\nsome-other-host\n"},
        {"another host, live PID", QByteArray::number(getpid()) + "\ndravik\nsome-other-host\n"},
    };
    for (const auto &c : cases) {
        const QString path = SingleInstance(dir.path()).lockFilePath();
        {
            // The block closes the file, and so flushes it, before its times are set; a later
            // write would set the modification time to now again.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.contents);
        }
        // Written a while ago, as a leftover is.
        const timespec times[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);

        // Destroyed at the end of each round, so the next case does not meet a lock still held by
        // this one.
        SingleInstance next(dir.path());
        EXPECT_EQ(next.tryAcquire(), SingleInstance::Result::Acquired) << c.what;
    }
}

// The same file while someone holds it, or just made by a copy that is still writing it, is
// another copy's.
TEST_F(SingleInstanceTest, AnUnjudgeableLockHeldOrJustMadeIsLeftAlone) {
    const QString path = SingleInstance(dir.path()).lockFilePath();
    const QByteArray native = QFile::encodeName(path);
    // A new, empty file with no flock on it: only its age can speak for another copy here.
    const int fd = open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    {
        SingleInstance next(dir.path());
        EXPECT_EQ(next.tryAcquire(), SingleInstance::Result::HeldByOther) << "just made";
    }
    // Now the reverse: the file is a minute old, so only the flock on the open descriptor can
    // protect it.
    const timespec times[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(futimens(fd, times), 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    {
        SingleInstance next(dir.path());
        EXPECT_EQ(next.tryAcquire(), SingleInstance::Result::HeldByOther) << "held";
    }
    close(fd);
    // The refused attempts must not have removed the other copy's file either.
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(SingleInstanceTest, ALockPathThatIsNoFileIsReportedNotMistakenForAnotherCopy) {
    // A directory under the lock file's own name, so no lock file can be made there.
    ASSERT_TRUE(QDir(dir.path()).mkdir("dravik.lock"));
    SingleInstance lock(dir.path());
    EXPECT_EQ(lock.tryAcquire(), SingleInstance::Result::Unavailable);
    EXPECT_FALSE(lock.problem().isEmpty());
}

TEST(SingleInstanceDirectory, TheOverrideVariableComesFirst) {
    QTemporaryDir dir;
    qputenv("DRAVIK_RUNTIME_DIR", dir.path().toLocal8Bit());
    EXPECT_EQ(SingleInstance::lockDirectory(), dir.path());
    qunsetenv("DRAVIK_RUNTIME_DIR");
}

TEST(SingleInstanceDirectory, WithoutARuntimeDirectoryAPrivateOneIsUsed) {
    const QByteArray savedXdg = qgetenv("XDG_RUNTIME_DIR");
    // The override would win over the runtime directory, so it has to go first.
    qunsetenv("DRAVIK_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/nonexistent/runtime");
    const QString chosen = SingleInstance::lockDirectory();
    qputenv("XDG_RUNTIME_DIR", savedXdg);
    ASSERT_FALSE(chosen.isEmpty());
    const QFileInfo info(chosen);
    EXPECT_TRUE(info.isDir());
    EXPECT_EQ(info.ownerId(), getuid());
    // Keeps just the group and other bits, which must all be clear: mode 0700 passes, while 0750
    // would leave ReadGroup and ExeGroup.
    EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther |
                                    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup),
              QFile::Permissions());
}

} // namespace
