// Without write access to the store's directory: the program starts on what it can read,
// says once what failed and where, tries again at every later save without saying it again,
// and leaves the file as it was. Run both on a read-only mount (root) and as an ordinary user
// on a folder made read-only with chmod.
#include "tests/settings/SettingsFixture.h"
#include "tests/support/PrivateMounts.h"

#include <QLineEdit>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace dravik::test {
namespace {

enum class ReadOnlyBy { Mount, Chmod };

void PrintTo(ReadOnlyBy by, std::ostream *os) {
    *os << (by == ReadOnlyBy::Mount ? "Mount" : "Chmod");
}

constexpr uid_t kOrdinaryUser = 65534; // nobody

// Root passes every permission check: the chmod cases run again in a process of an ordinary
// user, this test alone. True when they ran there; the caller then has nothing left to do.
bool ranAsOrdinaryUser() {
    if (::geteuid() != 0)
        return false;
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::unsetenv("XDG_RUNTIME_DIR");
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 ||
            ::setuid(kOrdinaryUser) != 0)
            ::_exit(3);
        ::execl("/proc/self/exe", "settings_tests", filter.c_str(), static_cast<char *>(nullptr));
        ::_exit(4);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the run as uid " << kOrdinaryUser << " failed (status " << status << ")";
    return true;
}

class ReadOnlyStore : public ::testing::TestWithParam<ReadOnlyBy> {
protected:
    void SetUp() override {
        if (GetParam() == ReadOnlyBy::Mount && !privateMountsAvailable)
            GTEST_SKIP() << "needs root for a read-only bind mount in a private mount namespace";
    }
    void TearDown() override {
        if (mounted_)
            umount2(file_.dir().toLocal8Bit().constData(), MNT_DETACH);
        ::chmod(file_.dir().toLocal8Bit().constData(), 0700);
    }
    bool runsElsewhere() { return GetParam() == ReadOnlyBy::Chmod && ranAsOrdinaryUser(); }

    // Turns the store's directory read-only.
    void makeReadOnly() {
        const QByteArray dir = file_.dir().toLocal8Bit();
        if (GetParam() == ReadOnlyBy::Chmod) {
            ASSERT_EQ(::chmod(dir.constData(), 0555), 0);
            return;
        }
        ASSERT_EQ(mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr), 0);
        mounted_ = true;
        ASSERT_EQ(
            mount(nullptr, dir.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }
    QString reason() const {
        return GetParam() == ReadOnlyBy::Mount ? QStringLiteral("Read-only file system")
                                               : QStringLiteral("Permission denied");
    }

    StoreFile file_;
    bool mounted_ = false;
};

TEST_P(ReadOnlyStore, NoStoreYetStartsOnDefaultsAndReportsOnce) {
    if (runsElsewhere())
        return;
    makeReadOnly();
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(file_.path())) << p.dialogs.errors[0].toStdString();
    EXPECT_TRUE(p.dialogs.errors[0].contains(reason())) << p.dialogs.errors[0].toStdString();
    EXPECT_EQ(p.model.settings.FreeColor, clFuchsia);
    EXPECT_EQ(p.panel.Panel15()->caption(), "byte");
    EXPECT_EQ(p.panel.Edit1()->text(), "10");
    EXPECT_TRUE(p.timer1.isActive());
    EXPECT_EQ(p.timer1.interval(), 10000);

    // Later saves try again, and meeting the same cause they do not nag.
    p.model.label(1) = QStringLiteral("System");
    p.store.regist();
    test::settleSaves();
    p.store.SaveLinks(1, QStringLiteral("System"));
    test::settleSaves();
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_FALSE(file_.exists());
}

TEST_P(ReadOnlyStore, PartialStoreIsReadAndLeftAsItWas) {
    if (runsElsewhere())
        return;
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
    test::settleSaves();
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(file_.path()));
    EXPECT_EQ(p.model.settings.FreeColor, clRed);
    EXPECT_EQ(p.panel.Panel15()->caption(), "Mbyt");
    EXPECT_EQ(p.timer1.interval(), 30000);
    EXPECT_EQ(p.model.label(2), "Data");
    EXPECT_EQ(p.model.links(2), FolderLinks{"/srv/data"});
    EXPECT_EQ(p.model.settings.UsedColor, clBlue);

    p.panel.Panel8()->setColor(clLime);
    p.store.regist();
    test::settleSaves();
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_EQ(file_.bytes(), before);
}

TEST_P(ReadOnlyStore, RefusedSaveIsReportedOnceAndMemoryKeepsItsValues) {
    if (runsElsewhere())
        return;
    {
        Program first;
        first.store.LoadSettings(); // every key exists from now on
    }
    const QByteArray before = file_.bytes();
    makeReadOnly();

    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    ASSERT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    p.panel.Panel8()->setColor(clRed);
    p.model.settings.FreeColor = clRed;
    p.store.regist();
    test::settleSaves();
    ASSERT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_TRUE(p.dialogs.errors[0].contains(file_.path())) << p.dialogs.errors[0].toStdString();
    EXPECT_TRUE(p.dialogs.errors[0].contains(reason())) << p.dialogs.errors[0].toStdString();
    EXPECT_EQ(p.panel.Panel8()->color(), clRed);
    EXPECT_EQ(p.model.settings.FreeColor, clRed);
    EXPECT_EQ(file_.bytes(), before);

    // The same cause again, on another save: tried, not told again.
    p.store.SaveLinks(3, QStringLiteral("Media"));
    test::settleSaves();
    p.store.regist();
    test::settleSaves();
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_EQ(file_.bytes(), before);
}

TEST_P(ReadOnlyStore, UnreadableStoreIsLeftInPlaceAndTheProgramStartsOnDefaults) {
    if (runsElsewhere())
        return;
    // Hand-edited into garbage, and nowhere to set it aside or write a new one.
    const QByteArray garbage = "Windows Registry Editor Version 5.00\r\n\r\nthis is not a key\r\n";
    file_.write(garbage);
    makeReadOnly();

    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    ASSERT_EQ(p.dialogs.errors.size(), 1) << p.dialogs.errors.join('\n').toStdString();
    EXPECT_TRUE(p.dialogs.errors[0].contains(file_.path())) << p.dialogs.errors[0].toStdString();
    EXPECT_TRUE(p.dialogs.errors[0].contains(QStringLiteral("line 3")))
        << p.dialogs.errors[0].toStdString();
    // Said once: no line of the notice repeats another.
    const QStringList lines = p.dialogs.errors[0].split(u'\r');
    EXPECT_EQ(QStringList(lines).removeDuplicates(), 0) << p.dialogs.errors[0].toStdString();
    EXPECT_EQ(p.model.settings.FreeColor, clFuchsia);
    EXPECT_EQ(p.panel.Edit1()->text(), "10");
    EXPECT_EQ(p.timer1.interval(), 10000);

    p.store.regist();
    test::settleSaves();
    p.store.SaveLinks(2, QStringLiteral("Data"));
    test::settleSaves();
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    EXPECT_EQ(file_.bytes(), garbage);
}

INSTANTIATE_TEST_SUITE_P(By, ReadOnlyStore, ::testing::Values(ReadOnlyBy::Mount, ReadOnlyBy::Chmod),
                         [](const auto &row) {
                             return std::string(row.param == ReadOnlyBy::Mount ? "Mount" : "Chmod");
                         });

} // namespace
} // namespace dravik::test
