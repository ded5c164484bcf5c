// Without write access to the store's directory: the program starts on what it can read,
// says once what failed and where, saves nothing later, and leaves the file as it was.
#include "tests/support/PrivateMounts.h"
#include "tests/settings/SettingsFixture.h"

#include <QLineEdit>

#include <sys/mount.h>

namespace dravik::test {
namespace {

class ReadOnlyStore : public ::testing::Test {
protected:
    void SetUp() override {
        if (!privateMountsAvailable)
            GTEST_SKIP() << "needs root for a read-only bind mount in a private mount namespace";
    }
    void TearDown() override {
        if (mounted_)
            umount2(file_.dir().toLocal8Bit().constData(), MNT_DETACH);
    }
    // Turns the store's directory read-only (a read-only bind mount of itself).
    void makeReadOnly() {
        const QByteArray dir = file_.dir().toLocal8Bit();
        ASSERT_EQ(mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr), 0);
        mounted_ = true;
        ASSERT_EQ(
            mount(nullptr, dir.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }

    StoreFile file_;
    bool mounted_ = false;
};

TEST_F(ReadOnlyStore, NoStoreYetStartsOnDefaultsAndReportsOnce) {
    makeReadOnly();
    Program p;
    p.store.LoadSettings();
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(file_.path())) << p.dialogs.errors[0].toStdString();
    EXPECT_TRUE(p.dialogs.errors[0].contains(QStringLiteral("Read-only file system")))
        << p.dialogs.errors[0].toStdString();
    EXPECT_FALSE(p.store.canSave());
    EXPECT_EQ(p.model.settings.FreeColor, clFuchsia);
    EXPECT_EQ(p.panel.Panel15()->caption(), "byte");
    EXPECT_EQ(p.panel.Edit1()->text(), "10");
    EXPECT_TRUE(p.timer1.isActive());
    EXPECT_EQ(p.timer1.interval(), 10000);

    // Later saves neither write nor nag.
    p.model.label(1) = QStringLiteral("System");
    p.store.regist();
    p.store.SaveLinks(1, QStringLiteral("System"));
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_FALSE(file_.exists());
}

TEST_F(ReadOnlyStore, PartialStoreIsReadAndLeftAsItWas) {
    // A main key with settings and one drive, but 23 drive keys that would need creating.
    file_.putMain("Color1", "255");
    file_.putMain("TypeFormat", "3");
    file_.putMain("UpdateTime", "30");
    file_.put(layout::driveKey(2), "Label", "Data");
    file_.put(layout::driveKey(2), "Link1", "/srv/data");
    const QByteArray before = file_.bytes();
    makeReadOnly();

    Program p;
    p.store.LoadSettings();
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(file_.path()));
    EXPECT_EQ(p.model.settings.FreeColor, clRed);
    EXPECT_EQ(p.panel.Panel15()->caption(), "Mbyt");
    EXPECT_EQ(p.timer1.interval(), 30000);
    EXPECT_EQ(p.model.label(2), "Data");
    EXPECT_EQ(p.model.links(2), QStringList{"/srv/data"});
    EXPECT_EQ(p.model.settings.UsedColor, clBlue);

    p.panel.Panel8()->setColor(clLime);
    p.store.regist();
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_EQ(file_.bytes(), before);
}

TEST_F(ReadOnlyStore, RefusedSaveIsReportedOnceAndMemoryKeepsItsValues) {
    {
        Program first;
        first.store.LoadSettings(); // every key exists from now on
    }
    const QByteArray before = file_.bytes();
    makeReadOnly();

    Program p;
    p.store.LoadSettings();
    ASSERT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    ASSERT_TRUE(p.store.canSave());
    p.panel.Panel8()->setColor(clRed);
    p.model.settings.FreeColor = clRed;
    p.store.regist();
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(file_.path())) << p.dialogs.errors[0].toStdString();
    EXPECT_EQ(p.panel.Panel8()->color(), clRed);
    EXPECT_EQ(p.model.settings.FreeColor, clRed);
    EXPECT_EQ(file_.bytes(), before);

    p.store.SaveLinks(3, QStringLiteral("Media"));
    EXPECT_EQ(p.dialogs.errors.size(), 2);
    EXPECT_EQ(file_.bytes(), before);
}

TEST_F(ReadOnlyStore, SaveStoppedByAFullDiskKeepsWhatWasWrittenBefore) {
    // A file system too small for all 24 long labels: the save stops part way.
    const QByteArray dir = file_.dir().toLocal8Bit();
    ASSERT_EQ(mount("tmpfs", dir.constData(), "tmpfs", 0, "size=32k"), 0);
    mounted_ = true;
    {
        Program first;
        first.store.LoadSettings();
        ASSERT_TRUE(first.dialogs.errors.isEmpty())
            << first.dialogs.errors.join('\n').toStdString();
    }
    Program p;
    p.store.LoadSettings();
    p.panel.Panel8()->setColor(clRed);
    for (int slot = 1; slot <= DriveSlotCount; ++slot)
        p.model.label(slot) = QString(2000, QChar(0x61 + slot % 26));
    p.store.regist();

    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(file_.path())) << p.dialogs.errors[0].toStdString();
    EXPECT_EQ(file_.getMain("Color1"), "255");
    EXPECT_EQ(QString::fromStdString(file_.get(layout::driveKey(1), "Label")), p.model.label(1));
    EXPECT_EQ(file_.get(layout::driveKey(24), "Label"), "");
    EXPECT_EQ(p.model.label(24), QString(2000, QChar(0x61 + 24 % 26)));
    EXPECT_EQ(p.panel.Panel8()->color(), clRed);
}

TEST_F(ReadOnlyStore, UnreadableStoreIsLeftInPlaceAndTheProgramStartsOnDefaults) {
    // Hand-edited into garbage, and nowhere to set it aside or write a new one.
    const QByteArray garbage = "Windows Registry Editor Version 5.00\r\n\r\nthis is not a key\r\n";
    file_.write(garbage);
    makeReadOnly();

    Program p;
    p.store.LoadSettings();
    ASSERT_EQ(p.dialogs.errors.size(), 1) << p.dialogs.errors.join('\n').toStdString();
    EXPECT_TRUE(p.dialogs.errors[0].contains(file_.path())) << p.dialogs.errors[0].toStdString();
    // Said once: no line of the notice repeats another.
    const QStringList lines = p.dialogs.errors[0].split(u'\r');
    EXPECT_EQ(QStringList(lines).removeDuplicates(), 0) << p.dialogs.errors[0].toStdString();
    EXPECT_FALSE(p.store.canSave());
    EXPECT_EQ(p.model.settings.FreeColor, clFuchsia);
    EXPECT_EQ(p.panel.Edit1()->text(), "10");
    EXPECT_EQ(p.timer1.interval(), 10000);

    p.store.regist();
    p.store.SaveLinks(2, QStringLiteral("Data"));
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_EQ(file_.bytes(), garbage);
}

} // namespace
} // namespace dravik::test
