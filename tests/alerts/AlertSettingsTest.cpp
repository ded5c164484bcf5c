// The alerts' settings under their own key of the store, and their dialog used from the
// keyboard alone.
#include "alerts/AlertSettings.h"
#include "alerts/AlertsDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace dravik::alerts {
namespace {

// Each test gets its own empty directory, removed with the fixture, so no store carries over from
// one test to the next.
class Settings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string store() const { return dir.filePath("registry.reg").toStdString(); }
    // The raw file, or an empty string when it cannot be opened, so a missing store fails a check
    // on its contents.
    QString text() const {
        QFile f(QString::fromStdString(store()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(Settings, RoundTripUnderTheirOwnKey) {
    EXPECT_EQ(loadAlertSettings(store()), AlertSettings{}) << "nothing stored: the defaults";
    AlertSettings s;
    s.enabled = false;
    s.limits.low = {12.5, 30 * kGiB};
    // The odd byte shows that amounts are kept exactly: rounded to whole GiB it would come back as
    // 1 GiB and fail the comparison.
    s.limits.critical = {2, 1 * kGiB + 1};
    s.notifications = false;
    s.forecasts = false;
    s.ignored = {"uuid:one", "net:nas:/export/media"};
    ASSERT_EQ(saveAlertSettings(s, store()), "");
    EXPECT_EQ(loadAlertSettings(store()), s);
    // A round trip would pass under any key, so the file itself is searched; each doubled
    // backslash here is a single one in the file.
    EXPECT_TRUE(text().contains(
        QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\Alerts]")))
        << text().toStdString();
    // Fewer ignored drives leave no stale value behind.
    s.ignored = {"uuid:one"};
    // Saves over the store that already holds two drives; a fresh path could not show leftovers.
    ASSERT_EQ(saveAlertSettings(s, store()), "");
    EXPECT_EQ(loadAlertSettings(store()).ignored, s.ignored);
}

TEST_F(Settings, ValuesThatDoNotReadKeepTheirDefaults) {
    QFile f(QString::fromStdString(store()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Written by hand to get a wrong word, a percentage above 100, a negative amount and trailing
    // letters. CriticalPercent alone is valid, which shows that a bad CriticalBytes does not take
    // the other half of its limit with it.
    f.write("Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\Alerts]\r\n"
            "\"Enabled\"=\"yes\"\r\n\"LowPercent\"=\"150\"\r\n\"LowBytes\"=\"-5\"\r\n"
            "\"CriticalPercent\"=\"2.5\"\r\n\"CriticalBytes\"=\"12abc\"\r\n");
    // Closing flushes QFile's buffer; the load below opens the file by its path and could miss
    // unflushed text.
    f.close();
    const AlertSettings s = loadAlertSettings(store());
    const AlertSettings defaults;
    EXPECT_EQ(s.enabled, defaults.enabled);
    EXPECT_EQ(s.limits.low, defaults.limits.low);
    EXPECT_EQ(s.limits.critical.percent, 2.5);
    EXPECT_EQ(s.limits.critical.bytes, defaults.limits.critical.bytes);
}

TEST_F(Settings, TheDialogFromTheKeyboard) {
    AlertSettings start;
    start.ignored = {"uuid:one", "uuid:two"};
    AlertsDialog dialog(start, {{"uuid:one", QStringLiteral("E: Backup")}});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("IgnoredDrives"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("E: Backup"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("uuid:two")) << "absent: by its identity";

    // Alt+L reaches the low percent, typed anew; Alt+N turns notifications off.
    QTest::keyClick(&dialog, Qt::Key_L, Qt::AltModifier);
    auto *lowPercent = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("LowPercent"));
    ASSERT_TRUE(lowPercent);
    EXPECT_TRUE(lowPercent->hasFocus());
    // With everything selected, the typed 15 replaces the old value instead of joining its digits.
    lowPercent->selectAll();
    QTest::keyClicks(lowPercent, QStringLiteral("15"));
    auto *notifications = dialog.findChild<QCheckBox *>(QStringLiteral("Notifications"));
    ASSERT_TRUE(notifications);
    QTest::keyClick(&dialog, Qt::Key_N, Qt::AltModifier);
    // A mnemonic presses its button the way a click does, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notifications->isChecked(); }));
    // Alt+I reaches the list; Down picks the first; Alt+S takes it off the list.
    QTest::keyClick(&dialog, Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(list->hasFocus());
    // Home makes the first row current, so the button removes uuid:one and uuid:two must be what
    // remains.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->count() == 1; }));

    const AlertSettings s = dialog.settings();
    EXPECT_EQ(s.limits.low.percent, 15.0);
    // A limit that was not edited must come back from the dialog unchanged to the byte.
    EXPECT_EQ(s.limits.low.bytes, start.limits.low.bytes);
    EXPECT_FALSE(s.notifications);
    EXPECT_TRUE(s.forecasts);
    EXPECT_EQ(s.ignored, std::set<std::string>{"uuid:two"});
    // Alerts off leaves the rest to be seen but not changed.
    QTest::keyClick(&dialog, Qt::Key_W, Qt::AltModifier);
    // Asks the dialog afresh on every poll, since s is a copy from before the key press.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.settings().enabled; }));
    EXPECT_FALSE(lowPercent->isEnabled());
}

} // namespace
} // namespace dravik::alerts
