// The Add Link panel's folder list against real folders: one whose read never answers (a FUSE
// file system in the test's private mount namespace) leaves the window answering and says
// "not responding"; one named in another encoding is listed and kept as its bytes.
#include "tests/links/LinksFixture.h"
#include "tests/support/HangingFolder.h"

#include <sys/stat.h>

namespace dravik::test {
namespace {

using folders::ListingState;

// D: is the hanging folder, its root holding alpha and beta; the window is shown.
class AddLinkFolders : public LinksFixture {
protected:
    void TearDown() override {
        LinksFixture::TearDown();
        hanging.reset();
    }
    // Empty when it runs; otherwise why the test is skipped.
    std::string startOnHangingDrive() {
        if (!privateMountsAvailable)
            return "needs root for a private mount namespace";
        hanging = std::make_unique<HangingFolder>(DRAVIK_HANGFS_PATH, drives.path().toStdString(),
                                                  std::vector<std::string>{"alpha", "beta"});
        if (!hanging->problem().empty())
            return hanging->problem();
        beforeStart = [this](MountedVolumes &v) { v.mounts['D'] = hanging->path(); };
        start();
        form->show();
        return QTest::qWaitForWindowExposed(form.get()) ? "" : "the window was never shown";
    }
    std::unique_ptr<HangingFolder> hanging;
};

TEST_F(AddLinkFolders, AFolderThatNeverAnswersLeavesTheWindowAnsweringAndIsAbandonedOnClose) {
    if (const std::string why = startOnHangingDrive(); !why.empty())
        GTEST_SKIP() << why;
    HangingFolder &hung = *hanging;
    const QByteArray hungRoot = QByteArray::fromStdString(hung.path());

    // The window's own clock: it goes on while the drive does not answer.
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(10);
    QSignalSpy late(folders(), &FolderList::notResponding);
    choose('D', drive_menu::AddLink);
    EXPECT_TRUE(addPanel().Panel18->isVisible());
    ASSERT_TRUE(late.wait(10000)) << "the list never said the folder does not answer";
    clock.stop();
    EXPECT_GE(ticks, 10) << "the event loop stood still while the folder was read";
    EXPECT_EQ(folderLines(), QStringList({hung.path().c_str(), "alpha", "beta", "not responding"}));
    EXPECT_EQ(folderPaths().last(), QByteArray()) << "the note stands for no folder";
    EXPECT_FALSE(folders()->item(folders()->count() - 1)->flags() & Qt::ItemIsSelectable);
    ASSERT_TRUE(hung.awaitHangingReads(1));
    const pid_t stuck = lister().helperPid();

    // Still usable: a folder that came opens. It hangs too (the drive holds its folder
    // locked), in a fresh helper: the stuck one has been given up on.
    QSignalSpy lateAgain(folders(), &FolderList::notResponding);
    folders()->setCurrentRow(1);
    QTest::keyClick(folders(), Qt::Key_Return);
    EXPECT_EQ(folders()->directory(), hungRoot + "/alpha");
    ASSERT_TRUE(lateAgain.wait(10000));
    EXPECT_EQ(folderLines(), QStringList({hung.path().c_str(), "alpha", "not responding"}));
    EXPECT_NE(lister().helperPid(), stuck);
    EXPECT_GT(lister().helperPid(), 0);
    EXPECT_EQ(lister().abandonedHelpers(), 1u);

    // The panel closed while that one hangs: its read is abandoned too.
    addPanel().SpeedButton4->click();
    EXPECT_FALSE(addPanel().Panel18->isVisible());
    EXPECT_EQ(lister().abandonedHelpers(), 2u);
    EXPECT_EQ(lister().helperPid(), -1);

    // A healthy drive lists at once afterwards.
    choose('C', drive_menu::AddLink);
    awaitListed();
    EXPECT_EQ(folderLines(), QStringList({root('C'), "Documents", "Music"}));

    // Once the drive lets them go, the two given up on are reaped while the window runs.
    hung.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return lister().abandonedHelpers() == 0; }, 20000));
    EXPECT_NE(::kill(stuck, 0), 0) << "the first stuck helper is still there";
}

TEST_F(AddLinkFolders, HiddenWhileItHangsAndShownAgainTheFolderIsListedAfresh) {
    if (const std::string why = startOnHangingDrive(); !why.empty())
        GTEST_SKIP() << why;
    QSignalSpy late(folders(), &FolderList::notResponding);
    choose('D', drive_menu::AddLink);
    ASSERT_TRUE(late.wait(10000));
    const pid_t stuck = lister().helperPid();
    // Hidden to the tray: nobody waits for the folder now.
    form->hide();
    EXPECT_EQ(lister().abandonedHelpers(), 1u);
    EXPECT_EQ(lister().helperPid(), -1);
    hanging->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lister().abandonedHelpers() == 0; }, 20000));
    EXPECT_NE(::kill(stuck, 0), 0);
    // Back on the desktop, the open folder is listed again, now whole.
    form->show();
    awaitListed();
    EXPECT_EQ(folders()->listing(), ListingState::Listed);
    EXPECT_EQ(folderLines(), QStringList({hanging->path().c_str(), "alpha", "beta"}));
}

TEST_F(AddLinkFolders, AFolderNamedInAnotherEncodingIsListedAndOpenedAsItsBytes) {
    start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QByteArray latin1 = rootBytes('C') + "/caf\xe9";
    ASSERT_EQ(::mkdir(latin1.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((latin1 + "/Lettres").constData(), 0755), 0);
    choose('C', drive_menu::AddLink);
    awaitListed();
    EXPECT_EQ(folderLines(),
              QStringList({root('C'), QStringLiteral("caf\uFFFD"), "Documents", "Music"}));
    EXPECT_EQ(folderPaths().at(1), latin1);

    QTest::mouseDClick(folders()->viewport(), Qt::LeftButton, {},
                       folders()->visualItemRect(folders()->item(1)).center());
    EXPECT_EQ(folders()->directory(), latin1);
    awaitListed();
    EXPECT_EQ(folderPaths().last(), latin1 + "/Lettres");
    // Opened further down and back up through its line, its bytes stay.
    folders()->setCurrentRow(folders()->count() - 1);
    QTest::keyClick(folders(), Qt::Key_Return);
    EXPECT_EQ(folders()->directory(), latin1 + "/Lettres");
    folders()->setCurrentRow(1);
    QTest::keyClick(folders(), Qt::Key_Return);
    EXPECT_EQ(folders()->directory(), latin1);
    // The temporary folder's clean-up takes only names it can spell.
    ::rmdir((latin1 + "/Lettres").constData());
    ::rmdir(latin1.constData());
}

TEST_F(AddLinkFolders, AnOpenFolderThatWentAwayTakesTheListBackToTheRoot) {
    start();
    addFavorite('C', root('C') + "/Documents/Letters");
    awaitListed();
    addPanel().SpeedButton4->click();
    QDir(root('C') + "/Documents").removeRecursively();
    choose('C', drive_menu::AddLink);
    awaitListed();
    EXPECT_EQ(folders()->directory(), rootBytes('C'));
    awaitListed();
    EXPECT_EQ(folderLines(), QStringList({root('C'), "Music"}));
}

} // namespace
} // namespace dravik::test
