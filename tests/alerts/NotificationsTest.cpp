// The whole program's alerts on real RAM disks filled past each level, with a notification
// server on a private session bus (a stand-in that records what it is sent and acts as the
// user): the row's look, one notice per crossing with its text and actions, "Open" and
// "Ignore this drive" acting, no repeat for a small drop, one for a halving, none after the
// user closed one, and the flood rule. Run under dbus-run-session, as root (for the mounts).
#include "alerts/AlertSettings.h"
#include "app/Unit1.h"
#include "platform/volumes/LinuxVolumes.h"
#include "platform/widgets/CanvasImage.h"
#include "strip/DriveScan.h"
#include "strip/DriveStrip.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/RecordingDialogs.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>

namespace dravik {
namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

class OpenedFolders : public Launcher {
public:
    bool openFolder(const QByteArray &path, LaunchFailed) override {
        folders << QString::fromUtf8(path);
        return true;
    }
    bool openUri(const QString &) override { return true; }
    QStringList folders;
};

const QString kService = QStringLiteral("org.freedesktop.Notifications");

class Notifications : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QProcess server;
    std::vector<std::string> mounts;
    std::unique_ptr<TForm1> form;
    OpenedFolders *opened = nullptr;
    test::RecordingDialogs *dialogs = nullptr;

    void SetUp() override {
        if (!test::privateMountsAvailable)
            GTEST_SKIP() << "needs root for a private mount namespace";
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs a session bus of its own (dbus-run-session)";
        ASSERT_TRUE(dir.isValid());
        qputenv("DRAVIK_REGISTRY", dir.filePath("registry.reg").toUtf8());
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        form.reset();
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished();
        }
        qunsetenv("DRAVIK_REGISTRY");
    }

    void startServer() {
        server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(DRAVIK_STANDIN)});
        ASSERT_TRUE(server.waitForStarted());
        ASSERT_TRUE(server.waitForReadyRead(10000)) << "the stand-in did not start";
        ASSERT_TRUE(QDBusConnection::sessionBus().interface()->isServiceRegistered(kService));
    }
    std::string ramDisk(const char *name, std::uint64_t bytes) {
        const std::string path = dir.path().toStdString() + "/" + name;
        EXPECT_EQ(::mkdir(path.c_str(), 0755), 0);
        const std::string size = "size=" + std::to_string(bytes);
        EXPECT_EQ(::mount("tmpfs", path.c_str(), "tmpfs", 0, size.c_str()), 0)
            << std::strerror(errno);
        mounts.push_back(path);
        return path;
    }
    // Leaves about `freeBytes` free on the RAM disk.
    static void fillTo(const std::string &disk, std::uint64_t total, std::uint64_t freeBytes) {
        QFile f(QString::fromStdString(disk + "/fill"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(0));
        const QByteArray block(int(MiB / 4), 'x');
        for (std::uint64_t written = 0; written + freeBytes < total; written += MiB / 4)
            ASSERT_EQ(f.write(block), block.size());
        ASSERT_TRUE(f.flush());
    }
    void startForm() {
        volumes::LinuxVolumesOptions options;
        options.probePath = DRAVIK_PROBE;
        auto launcher = std::make_unique<OpenedFolders>();
        opened = launcher.get();
        auto boxes = std::make_unique<test::RecordingDialogs>();
        dialogs = boxes.get();
        TForm1Services services{volumes::makeLinuxVolumes(options), std::move(boxes),
                                std::move(launcher), nullptr, nullptr};
        services.alerts.historyFolder = dir.path().toStdString() + "/state";
        form = std::make_unique<TForm1>(std::move(services));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        tick();
    }
    // One refresh with every answer in, and the notices it gave sent.
    void tick() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->strip().scan().isWaiting(); }, 5000));
        form->Timer1Timer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->strip().scan().isWaiting(); }, 5000));
        form->lowSpaceAlerts().monitor().sendNotices();
    }
    // What the server was sent; asked after the calls on the same connection, so every
    // notice sent before is in.
    QJsonArray calls() {
        QDBusInterface test(kService, QStringLiteral("/org/freedesktop/Notifications"),
                            QStringLiteral("org.dravik.test.Notifications"));
        const QDBusReply<QString> reply = test.call(QStringLiteral("Calls"));
        EXPECT_TRUE(reply.isValid()) << reply.error().message().toStdString();
        return QJsonDocument::fromJson(reply.value().toUtf8()).array();
    }
    void actAsUser(const char *method, uint id, const QString &action = {}) {
        // The user can act on a notice once the program has heard the server name it.
        auto *desktop =
            dynamic_cast<alerts::DesktopNotifications *>(&form->lowSpaceAlerts().outlet());
        ASSERT_NE(desktop, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop->knows(id); }, 5000));
        QDBusInterface test(kService, QStringLiteral("/org/freedesktop/Notifications"),
                            QStringLiteral("org.dravik.test.Notifications"));
        const QDBusMessage reply = action.isEmpty() ? test.call(QLatin1String(method), id)
                                                    : test.call(QLatin1String(method), id, action);
        ASSERT_NE(reply.type(), QDBusMessage::ErrorMessage);
        // The signal comes to the program before the answer to a call made after it.
        (void)calls();
        QApplication::processEvents();
    }
    QRgb barFrame(char letter) {
        auto *bar = form->findChild<CanvasImage *>(QStringLiteral("Im_%1").arg(letter - 'C' + 1));
        return bar && bar->picture().height() > 6 ? bar->picture().pixel(0, 6) : 0;
    }
};

TEST_F(Notifications, EachCrossingOnceWithItsTextAndActions) {
    startServer();
    const std::uint64_t size = 100 * MiB;
    const std::string a = ramDisk("a", size);
    const std::string b = ramDisk("b", size);
    ASSERT_NO_FATAL_FAILURE(startForm());
    EXPECT_EQ(calls().size(), 0) << "nothing is low yet";

    ASSERT_NO_FATAL_FAILURE(fillTo(a, size, 8 * MiB));
    tick();
    QJsonArray sent = calls();
    ASSERT_EQ(sent.size(), 1);
    QJsonObject low = sent[0].toObject();
    const QString summary = low[QStringLiteral("summary")].toString();
    EXPECT_TRUE(summary.endsWith(QStringLiteral(" is low on space: 8.4 MB free (8 %)")))
        << summary.toStdString();
    const char letterA = summary.at(0).toLatin1();
    EXPECT_EQ(low[QStringLiteral("body")].toString(),
              QStringLiteral("Mounted at ") + QString::fromStdString(a));
    EXPECT_EQ(low[QStringLiteral("actions")].toArray(),
              QJsonArray({"open", "Open", "ignore", "Ignore this drive"}));
    EXPECT_EQ(low[QStringLiteral("urgency")].toInt(), 1);
    EXPECT_EQ(low[QStringLiteral("app")].toString(), QStringLiteral("Dravik"));
    EXPECT_EQ(barFrame(letterA), qRgb(255, 176, 0)) << "the row shows it within the tick";

    // A small further drop: nothing; free space halved since the last notice: one more.
    ASSERT_NO_FATAL_FAILURE(fillTo(a, size, 6 * MiB));
    tick();
    EXPECT_EQ(calls().size(), 1);
    ASSERT_NO_FATAL_FAILURE(fillTo(a, size, 4 * MiB));
    tick();
    sent = calls();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1].toObject()[QStringLiteral("summary")].toString().endsWith(
        QStringLiteral(" is low on space: 4.2 MB free (4 %)")));
    const uint lowId = uint(sent[1].toObject()[QStringLiteral("id")].toInt());

    // Critical: another, more urgent, and the row in red.
    ASSERT_NO_FATAL_FAILURE(fillTo(a, size, 2 * MiB));
    tick();
    sent = calls();
    ASSERT_EQ(sent.size(), 3);
    const QJsonObject critical = sent[2].toObject();
    EXPECT_TRUE(critical[QStringLiteral("summary")].toString().endsWith(
        QStringLiteral(" is critically low on space: 2.1 MB free (2 %)")));
    EXPECT_EQ(critical[QStringLiteral("urgency")].toInt(), 2);
    EXPECT_EQ(barFrame(letterA), qRgb(255, 0, 0));

    // "Open": the file manager at the drive's mount point.
    const uint criticalId = uint(critical[QStringLiteral("id")].toInt());
    actAsUser("Invoke", criticalId, QStringLiteral("open"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened->folders.isEmpty(); }, 5000));
    EXPECT_EQ(opened->folders, QStringList{QString::fromStdString(a)});
    // Acted on, it is closed: a server that would keep it on the screen is asked to.
    auto *desktop = dynamic_cast<alerts::DesktopNotifications *>(&form->lowSpaceAlerts().outlet());
    ASSERT_NE(desktop, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !desktop->knows(criticalId); }, 5000));

    // Another drive: the user closes its notice; no halving brings one back for that level.
    ASSERT_NO_FATAL_FAILURE(fillTo(b, size, 8 * MiB));
    tick();
    sent = calls();
    ASSERT_EQ(sent.size(), 4);
    const QString summaryB = sent[3].toObject()[QStringLiteral("summary")].toString();
    const char letterB = summaryB.at(0).toLatin1();
    EXPECT_NE(letterB, letterA);
    actAsUser("Dismiss", uint(sent[3].toObject()[QStringLiteral("id")].toInt()));
    ASSERT_NO_FATAL_FAILURE(fillTo(b, size, 3 * MiB + MiB / 2));
    tick();
    EXPECT_EQ(calls().size(), 4) << "closed by the user: none for that level";
    ASSERT_NO_FATAL_FAILURE(fillTo(b, size, MiB));
    tick();
    EXPECT_EQ(calls().size(), 5) << "critical is a level of its own";

    // "Ignore this drive": kept under the alerts' key; no level on its row, no more notices.
    actAsUser("Invoke", lowId, QStringLiteral("ignore"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return alerts::loadAlertSettings().ignored.count("ram:" + a) == 1; }, 5000));
    tick();
    EXPECT_EQ(barFrame(letterA), qRgb(0, 255, 255)) << "the plain border again";
    ASSERT_NO_FATAL_FAILURE(fillTo(a, size, MiB / 2));
    tick();
    EXPECT_EQ(calls().size(), 5);
    EXPECT_EQ(barFrame(letterB), qRgb(255, 0, 0)) << "the other drive keeps its level";
}

// Started again with the same state folder and the drives still low: nothing the user saw
// or closed is told again; a drive whose free space halved meanwhile is.
TEST_F(Notifications, ASecondStartTellsOnlyWhatIsNews) {
    startServer();
    const std::uint64_t size = 100 * MiB;
    const std::string closed = ramDisk("closed", size);
    const std::string same = ramDisk("same", size);
    const std::string halved = ramDisk("halved", size);
    ASSERT_NO_FATAL_FAILURE(startForm());
    for (const std::string &disk : {closed, same, halved}) {
        ASSERT_NO_FATAL_FAILURE(fillTo(disk, size, 8 * MiB));
        tick();
    }
    QJsonArray sent = calls();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].toObject()[QStringLiteral("body")].toString(),
              QStringLiteral("Mounted at ") + QString::fromStdString(closed));
    actAsUser("Dismiss", uint(sent[0].toObject()[QStringLiteral("id")].toInt()));

    form.reset();
    ASSERT_NO_FATAL_FAILURE(fillTo(closed, size, 3 * MiB + MiB / 2));
    ASSERT_NO_FATAL_FAILURE(fillTo(same, size, 6 * MiB));
    ASSERT_NO_FATAL_FAILURE(fillTo(halved, size, 3 * MiB + MiB / 2));
    ASSERT_NO_FATAL_FAILURE(startForm());
    tick();
    sent = calls();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[3].toObject()[QStringLiteral("body")].toString(),
              QStringLiteral("Mounted at ") + QString::fromStdString(halved));
}

TEST_F(Notifications, AFloodGivesThreeAndNoServiceGivesNoError) {
    // No server on the bus: the rows show their level all the same, and no error is told.
    const std::uint64_t size = 64 * MiB;
    std::vector<std::string> disks;
    for (int i = 0; i < 20; ++i)
        disks.push_back(ramDisk(("flood" + std::to_string(i)).c_str(), size));
    ASSERT_NO_FATAL_FAILURE(startForm());
    for (const std::string &d : disks)
        ASSERT_NO_FATAL_FAILURE(fillTo(d, size, MiB));
    tick();
    int critical = 0;
    for (char l = 'D'; l <= 'Z'; ++l)
        critical += barFrame(l) == qRgb(255, 0, 0);
    EXPECT_EQ(critical, 20);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join(QLatin1Char('|')).toStdString();

    // With a server: 20 drives crossing at once give three notices, the last sums up.
    form.reset();
    for (const std::string &d : disks)
        ASSERT_NO_FATAL_FAILURE(fillTo(d, size, 40 * MiB));
    startServer();
    ASSERT_NO_FATAL_FAILURE(startForm());
    EXPECT_EQ(calls().size(), 0);
    for (const std::string &d : disks)
        ASSERT_NO_FATAL_FAILURE(fillTo(d, size, MiB));
    tick();
    const QJsonArray sent = calls();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2].toObject()[QStringLiteral("summary")].toString(),
              QStringLiteral("18 more drives are low on space"));
    EXPECT_EQ(sent[2].toObject()[QStringLiteral("actions")].toArray().size(), 0);
}

} // namespace
} // namespace dravik
