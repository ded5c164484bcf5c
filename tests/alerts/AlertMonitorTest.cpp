// The monitor between the scan and the rest: a sample at a drive's first reading and at each
// sampling, the hint lines and the day's forecast notice made from the history, drives it
// never applies to, and "Ignore this drive".
#include "alerts/AlertMonitor.h"
#include "alerts/DesktopNotifications.h"
#include "alerts/FreeSpaceHistory.h"
#include "platform/shell/Launcher.h"
#include "platform/volumes/VolumeQueries.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace dravik::alerts {
namespace {

constexpr std::uint64_t GiB = kGiB;

class Recorder : public NoticeOutlet {
public:
    void show(const NoticeMessage &m) override { shown.push_back(m); }
    std::vector<NoticeMessage> shown;
};

class NoLauncher : public Launcher {
public:
    bool openFolder(const QByteArray &path, LaunchFailed) override {
        folders.push_back(path);
        return true;
    }
    bool openUri(const QString &) override { return false; }
    std::vector<QByteArray> folders;
};

class Monitor : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FreeSpaceHistory history{dir.path().toStdString()};
    Recorder outlet;
    NoLauncher launcher;
    std::int64_t now = 1'800'000'000;
    AlertMonitor monitor{history, outlet, launcher, [this] { return now; }};

    static DriveReading reading(std::uint64_t freeBytes, const char *fs = "ext4",
                                int type = volumes::DRIVE_FIXED, bool readOnly = false) {
        return {'E',
                "uuid:e",
                freeBytes,
                100 * GiB,
                {type, fs, readOnly},
                QStringLiteral("Data"),
                "/media/data"};
    }
};

TEST_F(Monitor, SamplesAtTheFirstReadingAndAtEachSampling) {
    monitor.observe(reading(50 * GiB));
    monitor.observe(reading(49 * GiB));
    ASSERT_EQ(history.samples("uuid:e").size(), 1u) << "one sample at start, not one per reading";
    EXPECT_EQ(history.samples("uuid:e")[0].freeBytes, 50 * GiB);
    now += 600;
    monitor.sampleNow();
    ASSERT_EQ(history.samples("uuid:e").size(), 2u);
    EXPECT_EQ(history.samples("uuid:e")[1], (Sample{now, 49 * GiB, 100 * GiB}));
    // Hidden to the tray the drives are not read: what the row last showed is no sample.
    monitor.setLive(false);
    now += 600;
    monitor.sampleNow();
    EXPECT_EQ(history.samples("uuid:e").size(), 2u);
    monitor.setLive(true);
    // A drive gone from the strip is not sampled.
    monitor.gone('E');
    monitor.sampleNow();
    EXPECT_EQ(history.samples("uuid:e").size(), 2u);
}

// A row may hear of its drive only when what it shows changes: each sampling first has the
// drives read afresh, so the sample is the bytes as they are.
TEST_F(Monitor, EachSamplingHasTheDrivesReadAfreshFirst) {
    monitor.observe(reading(50 * GiB));
    int freshened = 0;
    monitor.beforeSampling = [&] {
        ++freshened;
        monitor.observe(reading(50 * GiB - 4096)); // what the row had not been told
    };
    QTimer *sampling = nullptr;
    for (QTimer *t : monitor.findChildren<QTimer *>())
        if (t->interval() == AlertMonitor::kSamplePeriodMs)
            sampling = t;
    ASSERT_NE(sampling, nullptr);
    sampling->setInterval(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return history.samples("uuid:e").size() >= 2; }, 2000));
    sampling->stop();
    EXPECT_GE(freshened, 1);
    EXPECT_EQ(history.samples("uuid:e")[1].freeBytes, 50 * GiB - 4096);
}

TEST_F(Monitor, HintLinesAndTheDaysForecastFromTheHistory) {
    int rewrites = 0;
    monitor.rowsChanged = [&] { ++rewrites; };
    // A week of filling by 2 GiB a day, sampled as the program does.
    std::uint64_t free = 40 * GiB;
    monitor.observe(reading(free));
    for (int i = 0; i < 7 * 144; ++i) {
        now += 600;
        free -= 2 * GiB / 144;
        monitor.observe(reading(free));
        monitor.sampleNow();
    }
    const RowAlert alert = monitor.observe(reading(free));
    ASSERT_EQ(alert.hintLines.size(), 2) << alert.hintLines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(alert.hintLines[0], QStringLiteral("Full in about 13 days at the rate of the last "
                                                 "7 days"));
    EXPECT_EQ(alert.hintLines[1], QStringLiteral("+2.1 GB used in the last 24 hours"));
    EXPECT_GT(rewrites, 0) << "the rows are told to show the new lines";
    monitor.sendNotices();
    EXPECT_TRUE(outlet.shown.empty()) << "26 GiB free is no level, 13 days is no alarm";

    // A fast fill over the last hours: full within a day, one notice.
    for (int i = 0; i < 40; ++i) {
        now += 600;
        free -= GiB / 2;
        monitor.observe(reading(free));
        monitor.sampleNow();
    }
    monitor.sendNotices();
    int soon = 0;
    for (const NoticeMessage &m : outlet.shown)
        soon += m.about && m.about->kind == NoticeKind::SoonFull;
    EXPECT_EQ(soon, 1);

    // Forecasts off: no lines.
    AlertSettings s = monitor.settings();
    s.forecasts = false;
    monitor.setSettings(s);
    EXPECT_TRUE(monitor.observe(reading(free)).hintLines.isEmpty());
}

// A drive unreadable for one scan keeps its level: back at the edge of it, it is neither
// left nor told again.
TEST_F(Monitor, AMissedReadingKeepsTheLevel) {
    EXPECT_EQ(monitor.observe(reading(9 * GiB)).level, AlertLevel::Low);
    monitor.sendNotices();
    monitor.gone('E');
    EXPECT_EQ(monitor.observe(reading(10 * GiB + GiB / 2)).level, AlertLevel::Low)
        << "within the margin above the limit";
    EXPECT_EQ(monitor.observe(reading(9 * GiB)).level, AlertLevel::Low);
    monitor.sendNotices();
    EXPECT_EQ(outlet.shown.size(), 1u);
}

// The sizes at which a drive's row reads alike to the alerts end where its level would change
// (entering at the limit, leaving only past the margin) or where a notice would be due again
// (at half the size last told).
TEST_F(Monitor, TheSteadyRangeEndsWhereTheLevelOrANoticeWouldChange) {
    monitor.observe(reading(50 * GiB));
    EXPECT_EQ(monitor.steadyRange('E', 50 * GiB, 100 * GiB),
              (volumes::FreeRange{10 * GiB, 100 * GiB}));
    EXPECT_EQ(monitor.observe(reading(10 * GiB)).level, AlertLevel::None);
    EXPECT_EQ(monitor.observe(reading(10 * GiB - 1)).level, AlertLevel::Low);

    monitor.observe(reading(9 * GiB));
    monitor.sendNotices();
    ASSERT_EQ(outlet.shown.size(), 1u);
    const volumes::FreeRange low = monitor.steadyRange('E', 9 * GiB, 100 * GiB);
    // Told at 10 GiB less a byte, when it entered the level: told again at half of that.
    EXPECT_EQ(low, (volumes::FreeRange{(10 * GiB - 1) / 2 + 1, 11 * GiB - 1}));
    for (const std::uint64_t free : {low.low, low.high, 7 * GiB}) {
        EXPECT_EQ(monitor.observe(reading(free)).level, AlertLevel::Low) << free;
        monitor.sendNotices();
        EXPECT_EQ(outlet.shown.size(), 1u) << "a notice within the range, at " << free;
    }
    monitor.observe(reading(low.low - 1));
    monitor.sendNotices();
    EXPECT_EQ(outlet.shown.size(), 2u) << "half the size told is told again";
    EXPECT_EQ(monitor.observe(reading(11 * GiB)).level, AlertLevel::None);

    // A drive the alerts do not follow reads alike at every size.
    EXPECT_EQ(monitor.steadyRange('Q', 5, 100), (volumes::FreeRange{0, 100}));
    monitor.observe(reading(GiB, "iso9660", volumes::DRIVE_CDROM));
    EXPECT_EQ(monitor.steadyRange('E', GiB, 100 * GiB), (volumes::FreeRange{0, 100 * GiB}));
}

TEST_F(Monitor, DrivesItNeverAppliesTo) {
    EXPECT_EQ(monitor.observe(reading(GiB, "iso9660", volumes::DRIVE_CDROM)).level,
              AlertLevel::None);
    EXPECT_EQ(monitor.observe(reading(GiB, "ext4", volumes::DRIVE_FIXED, true)).level,
              AlertLevel::None);
    EXPECT_EQ(monitor.observe(reading(GiB, "squashfs")).level, AlertLevel::None);
    EXPECT_EQ(monitor.observe(reading(GiB, "tmpfs", volumes::DRIVE_RAMDISK)).level,
              AlertLevel::Critical);
    AlertSettings off = monitor.settings();
    off.enabled = false;
    monitor.setSettings(off);
    EXPECT_EQ(monitor.observe(reading(GiB)).level, AlertLevel::None);
}

TEST_F(Monitor, OpenAndIgnoreFromTheNotice) {
    std::optional<AlertSettings> saved;
    monitor.settingsChanged = [&](const AlertSettings &s) { saved = s; };
    EXPECT_EQ(monitor.observe(reading(5 * GiB)).level, AlertLevel::Low);
    monitor.sendNotices();
    ASSERT_EQ(outlet.shown.size(), 1u);
    const Notice notice = *outlet.shown[0].about;
    outlet.opened(notice);
    ASSERT_EQ(launcher.folders.size(), 1u);
    EXPECT_EQ(launcher.folders[0], QByteArray("/media/data"));
    outlet.ignored(notice);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->ignored, std::set<std::string>{"uuid:e"});
    EXPECT_EQ(monitor.observe(reading(GiB)).level, AlertLevel::None);
    monitor.sendNotices();
    EXPECT_EQ(outlet.shown.size(), 1u);
}

} // namespace
} // namespace dravik::alerts
