// The Add Link panel: its controls, the drive's folders from its mount point, the open folder
// added to list, menu and store at once, the duplicate warning, and a store that refuses.
#include "tests/links/LinksFixture.h"
#include "tests/support/StoreLockHolder.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>

namespace dravik::test {
namespace {

using AddLink = LinksFixture;

// The entries that follow the favourites in a drive's menu. The tests put the expected links in
// front of them, so each comparison covers the whole menu, and a drive without favourites shows
// just these.
const QStringList Commands = {"-", "Add Link", "Remove Link", "Change Label"};

// The whole text of the warning, so that a test checks its wording and the folder it names in one
// comparison.
QString duplicateQuestion(const QString &folder) {
    return lines({"Folder ", folder, " already added.", "Continue adding?"});
}

// The form is never shown here, so visibility is asked with isVisibleTo(): it tells whether the
// widget would be seen if that ancestor were, where isVisible() would be false for all of them.
TEST_F(AddLink, PanelHoldsItsControlsAtTheirPlaces) {
    start();
    const AddLinkPanel &p = addPanel();
    EXPECT_EQ(p.Panel18->geometry(), QRect(0, 8, 236, 337)) << "where it was designed";
    EXPECT_FALSE(p.Panel18->isVisibleTo(form.get()));
    EXPECT_EQ(p.Panel18->color(), clMaroon) << "only its shapes and controls are seen";

    auto shape = [&](const char *name) {
        return p.Panel18->findChild<RoundShape *>(QString::fromLatin1(name));
    };
    // findChild() gives null for an unknown name; the assertion ends the test before the pointer
    // is used.
    ASSERT_NE(shape("Shape2"), nullptr);
    EXPECT_EQ(shape("Shape2")->geometry(), QRect(3, 2, 233, 335));
    EXPECT_EQ(shape("Shape2")->brushColor(), clNavy);
    EXPECT_EQ(shape("Shape1")->geometry(), QRect(0, 0, 233, 334));
    EXPECT_EQ(shape("Shape1")->brushColor(), clBlue);

    auto label = [&](const char *name) {
        return p.Panel18->findChild<FrameworkLabel *>(QString::fromLatin1(name));
    };
    // Label8 is the navy shadow of the aqua Label9: the same place moved by one pixel, (16, 4) to
    // (17, 5).
    EXPECT_EQ(label("Label8")->pos(), QPoint(17, 5));
    EXPECT_EQ(label("Label9")->pos(), QPoint(16, 4));
    EXPECT_EQ(label("Label9")->text(), "Add Folder to Favorite Links");
    EXPECT_EQ(label("Label9")->fontColor(), toQColor(clAqua));
    EXPECT_EQ(label("Label8")->fontColor(), toQColor(clNavy));
    EXPECT_EQ(label("Label9")->popupMenu(), form->mainMenu().PopupMenu1());
    // The panel's drive number, still 0 as no drive has been chosen. Counting starts with C: as 1,
    // so D: gives "2" and F: gives "4" in the tests below; the model's links() takes the same
    // number.
    EXPECT_EQ(p.Label11->text(), "0");
    EXPECT_EQ(p.Label11->pos(), QPoint(32, 312));
    EXPECT_FALSE(p.Label11->isVisibleTo(p.Panel18));

    EXPECT_EQ(p.DirectoryListBox1->geometry(), QRect(8, 18, 217, 263));
    EXPECT_EQ(p.SpeedButton5->geometry(), QRect(9, 287, 216, 17));
    EXPECT_EQ(p.SpeedButton5->text(), "Add to Favorite Links");
    EXPECT_EQ(p.SpeedButton5->fontColor(), clLime);
    EXPECT_EQ(p.SpeedButton4->geometry(), QRect(61, 311, 121, 17));
    EXPECT_EQ(p.SpeedButton4->text(), "hide Add Link");
    EXPECT_EQ(p.SpeedButton4->fontColor(), clRed);
    // Each caption lies over its navy copy, one pixel right and down; raised when pointed at.
    for (FlatButton *button : {p.SpeedButton5, p.SpeedButton4}) {
        EXPECT_EQ(button->shadowColor(), clNavy);
        EXPECT_EQ(button->shadowOffset(), QPoint(1, 1));
        EXPECT_TRUE(button->framed());
        EXPECT_FALSE(button->accessibleName().isEmpty());
        EXPECT_FALSE(button->accessibleDescription().isEmpty());
        // Compared after masking, because a policy such as StrongFocus holds further bits besides
        // TabFocus.
        EXPECT_EQ(button->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    }
    EXPECT_FALSE(p.DirectoryListBox1->accessibleName().isEmpty());
}

TEST_F(AddLink, FolderListStartsAtTheDrivesMountPointAndKeepsItsPlace) {
    start();
    // The clicks below are aimed at positions inside the list's viewport, so the window has to be
    // on screen first.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    choose('C', drive_menu::AddLink);
    FolderList *list = folders();
    EXPECT_EQ(list->drive(), rootBytes('C'));
    EXPECT_EQ(list->directory(), rootBytes('C'));
    // The directory is set as soon as the drive is chosen, but the lines must be waited for before
    // they are read. The first line is the open folder itself, so its first subfolder, Documents,
    // is item 1.
    awaitListed();
    EXPECT_EQ(folderPaths(), QList<QByteArray>({rootBytes('C'), rootBytes('C') + "/Documents",
                                                rootBytes('C') + "/Music"}));

    // A single click highlights; only a double click opens.
    QListWidgetItem *documents = list->item(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(documents).center());
    EXPECT_EQ(list->currentItem(), documents);
    EXPECT_EQ(list->directory(), rootBytes('C'));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(documents).center());
    EXPECT_EQ(list->directory(), rootBytes('C') + "/Documents");
    // The new folder's lines have to be there before the last row is picked; otherwise the row
    // could still belong to the old listing.
    awaitListed();
    // Enter opens the highlighted line too.
    list->setCurrentRow(list->count() - 1); // Letters
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(list->directory(), rootBytes('C') + "/Documents/Letters");
    // Nothing outside the drive can be opened.
    EXPECT_FALSE(list->setDirectory(rootBytes('D')));
    // This path begins with the same characters as the drive's root but is a sibling of it; a
    // plain prefix comparison would take it for a folder inside.
    EXPECT_FALSE(list->setDirectory(rootBytes('C') + "x"));
    EXPECT_EQ(list->directory(), rootBytes('C') + "/Documents/Letters");

    // The same drive again stays where it was; another one starts at its root.
    addPanel().SpeedButton4->click();
    // Hiding the panel doesn't reset the list: choosing C: again finds Letters still open, while
    // D: replaces both the drive and the directory.
    choose('C', drive_menu::AddLink);
    EXPECT_EQ(list->directory(), rootBytes('C') + "/Documents/Letters");
    choose('D', drive_menu::AddLink);
    EXPECT_EQ(list->directory(), rootBytes('D'));
    EXPECT_EQ(addPanel().Label11->text(), "2");
}

// The two orders are opposite: the menu puts the newest on top, while model and store keep the
// order of adding. After a and then b the menu reads b, a, and the store has Link1 = a and Link2 =
// b.
TEST_F(AddLink, AddingAThenBListsBFirstAndStoresAAsLink1) {
    start();
    const QString a = root('C') + "/Music", b = root('C') + "/Documents";
    addFavorite('C', a);
    EXPECT_EQ(captions('C'), QStringList({a}) + Commands);
    EXPECT_TRUE(addPanel().Panel18->isVisibleTo(form.get())) << "the panel stays open";
    addFavorite('C', b);
    EXPECT_EQ(captions('C'), QStringList({b, a}) + Commands);
    EXPECT_EQ(form->model().links(1), FolderLinks({a.toUtf8(), b.toUtf8()}));
    EXPECT_EQ(storedLinks('C'),
              StoredValues({{"Link1", a.toStdString()}, {"Link2", b.toStdString()}}));
    EXPECT_TRUE(dialogs->questions.isEmpty());
    EXPECT_TRUE(dialogs->errors.isEmpty());
    // Choosing a favourite's own entry opens that folder; the launcher records the request.
    choose('C', b);
    EXPECT_EQ(launcher->folders, QStringList({b}));
}

// One run of the duplicate test: which favourite is repeated, and how the question is answered.
// The four cases below pair newest and oldest with yes and no.
struct DuplicateCase {
    const char *what;
    int again;   // which of the two stored favourites is added again
    bool answer; // the warning's answer
};

class AddLinkDuplicate : public LinksFixture,
                         public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(AddLinkDuplicate, WarnsAndYesKeepsBothWhileNoChangesNothing) {
    start();
    const QString a = root('C') + "/Music", b = root('C') + "/Documents";
    addFavorite('C', a);
    addFavorite('C', b);
    // Taken once both favourites are in, so that a "no" can be compared with the exact bytes of
    // the store and with the names of the menu entries.
    const QString storedBefore = storeBytes();
    const QStringList namesBefore = names('C');
    const QString again = GetParam().again == 0 ? a : b;
    dialogs->answerYes = GetParam().answer;
    addFavorite('C', again);
    EXPECT_EQ(dialogs->questions, QStringList({duplicateQuestion(again)}));
    if (GetParam().answer) {
        // A confirmed duplicate is treated like any addition: top of the menu, next free number in
        // the store. With a added again the menu reads a, b, a, and Link3 holds a beside Link1.
        EXPECT_EQ(captions('C'), QStringList({again, b, a}) + Commands);
        EXPECT_EQ(storedLinks('C'), StoredValues({{"Link1", a.toStdString()},
                                                  {"Link2", b.toStdString()},
                                                  {"Link3", again.toStdString()}}));
    } else {
        // A "no" must leave no trace in any of the four places: captions, entry names, model and
        // store.
        EXPECT_EQ(captions('C'), QStringList({b, a}) + Commands);
        EXPECT_EQ(names('C'), namesBefore);
        EXPECT_EQ(form->model().links(1), FolderLinks({a.toUtf8(), b.toUtf8()}));
        EXPECT_EQ(storeBytes(), storedBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, AddLinkDuplicate,
                         ::testing::Values(DuplicateCase{"newest yes", 1, true},
                                           DuplicateCase{"newest no", 1, false},
                                           DuplicateCase{"oldest yes", 0, true},
                                           DuplicateCase{"oldest no", 0, false}),
                         caseName<DuplicateCase>);

TEST_F(AddLink, TheSameFolderOnTwoDrivesBringsNoWarning) {
    // D: is mounted inside C:, so C:'s folder list reaches D:'s folders as well.
    beforeStart = [this](MountedVolumes &v) {
        // Set through beforeStart because the mount points have to be in place when start() brings
        // up the form.
        v.mounts['D'] = (root('C') + "/Music").toStdString();
    };
    start();
    QDir(root('C')).mkpath("Music/Live");
    const QString live = root('C') + "/Music/Live";
    // The same path goes to both drives. Duplicates are looked for only among the favourites of
    // the drive being added to, so no question comes up, and D: numbers its own links from Link1.
    addFavorite('C', live);
    addFavorite('D', live);
    EXPECT_TRUE(dialogs->questions.isEmpty());
    EXPECT_EQ(captions('C'), QStringList({live}) + Commands);
    EXPECT_EQ(captions('D'), QStringList({live}) + Commands);
    EXPECT_EQ(storedLinks('D'), StoredValues({{"Link1", live.toStdString()}}));
}

TEST_F(AddLink, ForeignLinkValuesAreClearedByTheNextRewriteWhileTheLabelStays) {
    // Names containing "link" in any case count as favourites: OldLinkX, Link7 and link9. "Lnk"
    // doesn't, whatever its value says, and neither do Label and Colour. The store is written
    // before start(), which reads it.
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\D]\n"
               "\"Label\"=\"Backups\"\n\"OldLinkX\"=\"/srv/old\"\n\"Colour\"=\"5\"\n"
               "\"Link7\"=\"/srv/seven\"\n\"link9\"=\"/srv/nine\"\n\"Lnk\"=\"kept: no link\"\n");
    start();
    // All three were read as favourites at start-up, in the store's order: the store's names
    // are case-insensitive, and so is the mark.
    EXPECT_EQ(form->model().links(2), FolderLinks({"/srv/old", "/srv/seven", "/srv/nine"}));
    const QString photos = root('D') + "/Photos";
    addFavorite('D', photos);
    // Adding one folder rewrites all the links of the drive: the three old names are gone, their
    // folders are numbered 1 to 3 in the order they were read, and the new one becomes Link4.
    // Values that aren't links keep their names and contents.
    EXPECT_EQ(stored('D'), StoredValues({{"Label", "Backups"},
                                         {"Colour", "5"},
                                         {"Lnk", "kept: no link"},
                                         {"Link1", "/srv/old"},
                                         {"Link2", "/srv/seven"},
                                         {"Link3", "/srv/nine"},
                                         {"Link4", photos.toStdString()}}));
}

TEST_F(AddLink, NamesStayUniqueAfterRemoveThenAdd) {
    start();
    const QString a = root('C') + "/Music", b = root('C') + "/Documents";
    addFavorite('C', a); // Link_1_2
    // Needed for the last addition, which repeats a folder already in the list and would otherwise
    // be turned down.
    dialogs->answerYes = true;
    removeRow('C', 0);
    addFavorite('C', b); // would be Link_1_2 again
    addFavorite('C', a);
    // The menu reads a, b at this point, newest first, so row 1 is b and a remains. The addition
    // after it makes the list a, a.
    removeRow('C', 1);
    addFavorite('C', a);
    // The favourites come before the commands, so the first entries, as many as the model has
    // links, are theirs.
    QStringList linkNames = names('C').mid(0, form->model().links(1).size());
    EXPECT_EQ(linkNames.size(), 2);
    // A set drops repeated names, so the sizes agree only if all names differ.
    EXPECT_EQ(QSet<QString>(linkNames.begin(), linkNames.end()).size(), linkNames.size());
    EXPECT_EQ(captions('C'), QStringList({a, a}) + Commands);
    EXPECT_EQ(form->model().links(1), FolderLinks({a.toUtf8(), a.toUtf8()}));
    EXPECT_EQ(storedLinks('C'),
              StoredValues({{"Link1", a.toStdString()}, {"Link2", a.toStdString()}}));
}

TEST_F(AddLink, ADriveThatIsNotReadySaysSoAndAddsNothing) {
    start();
    // The drive keeps its mount point but no longer has a free-space answer; refresh() makes the
    // form take notice before the panel is opened.
    volumes->drives['D'].space.reset(); // D: stops answering
    form->refresh();
    choose('D', drive_menu::AddLink);
    EXPECT_TRUE(addPanel().Panel18->isVisibleTo(form.get()));
    EXPECT_EQ(addPanel().Label11->text(), "2");
    // The message is the only line in the list, in place of folders. The count is asserted because
    // item(0) is used right after.
    ASSERT_EQ(folders()->count(), 1);
    EXPECT_EQ(folders()->item(0)->text(), "Drive D: is not ready.");
    EXPECT_TRUE(folders()->directory().isEmpty());
    EXPECT_FALSE(addPanel().SpeedButton5->isEnabled());
    // Pressing the disabled button must change neither the menu nor the model.
    addPanel().SpeedButton5->click();
    EXPECT_EQ(captions('D'), Commands);
    EXPECT_TRUE(form->model().links(2).isEmpty());

    // An absent drive (no mount point) alike; once back, it offers its folders again.
    choose('F', drive_menu::AddLink);
    EXPECT_EQ(folders()->item(0)->text(), "Drive F: is not ready.");
    EXPECT_EQ(addPanel().Label11->text(), "4");
    volumes->drives['D'].space = volumes::FreeSpace{1000, 4000};
    form->refresh();
    choose('D', drive_menu::AddLink);
    EXPECT_TRUE(addPanel().SpeedButton5->isEnabled());
    EXPECT_EQ(folders()->directory(), rootBytes('D'));
}

TEST_F(AddLink, ARefusedStoreWriteIsToldOnceAndUndone) {
    start();
    const QString a = root('C') + "/Music";
    addFavorite('C', a);
    // Writes are blocked only after the first favourite is stored, so there is something the undo
    // has to leave alone. refuseWrites() isn't tried at all where private mounts are unavailable.
    if (!privateMountsAvailable || !refuseWrites())
        GTEST_SKIP() << "needs root for a read-only bind mount in a private mount namespace";
    const QString before = storeBytes();
    const QStringList namesBefore = names('C');
    addFavorite('C', root('C') + "/Documents");
    // The write happens after addFavorite() has returned, so pending saves must be finished before
    // the error and the undone state can be checked.
    test::settleSaves();
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains(storePath)) << dialogs->errors[0].toStdString();
    // The undo covers menu, entry names and model; the bytes of the store show that nothing was
    // written in part.
    EXPECT_EQ(captions('C'), QStringList({a}) + Commands);
    EXPECT_EQ(names('C'), namesBefore);
    EXPECT_EQ(form->model().links(1), FolderLinks({a.toUtf8()}));
    EXPECT_EQ(storeBytes(), before);
    EXPECT_TRUE(addPanel().Panel18->isVisibleTo(form.get()));
}

// Another program holds the store's lock: the addition shows at once and the window goes on;
// once the lock's deadline has passed the store refuses it, and then it is undone and told
// once. With the lock free again the next addition is stored.
TEST_F(AddLink, AnAdditionMeetingAHeldLockIsUndoneWhenRefusedAndToldOnce) {
    start();
    const QString a = root('C') + "/Music";
    const QString b = root('C') + "/Documents";
    addFavorite('C', a);
    const QString before = storeBytes();
    const QStringList namesBefore = names('C');
    // Taken after the first favourite is stored and the store's bytes are read, so only the second
    // addition meets the lock.
    LockHolder holder(storePath.toStdString());
    // Without the lock the addition would succeed, no error would come, and the loop below would
    // run to its limit.
    ASSERT_TRUE(holder.holding());
    addFavorite('C', b);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << "it did not wait for the lock";
    EXPECT_EQ(form->model().links(1), FolderLinks({a.toUtf8(), b.toUtf8()}));
    EXPECT_EQ(captions('C'), QStringList({b, a}) + Commands); // newest first

    // Counts ticks of a 10 ms timer, which fires only while events are being processed. More than
    // one tick shows that the window kept running during the wait for the lock; a save blocking
    // this thread would hold them back.
    int turns = 0;
    QTimer turn;
    turn.setInterval(10);
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start();
    // An upper limit, so that an error that never comes fails the test instead of hanging it;
    // normally the first error ends the loop.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dialogs->errors.isEmpty() && std::chrono::steady_clock::now() < giveUp)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    turn.stop();
    EXPECT_GT(turns, 1);
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains("held by another program"))
        << dialogs->errors[0].toStdString();
    // The message has to name both the cause and the drive, since it appears some time after the
    // user's action.
    EXPECT_TRUE(dialogs->errors[0].contains("drive C")) << dialogs->errors[0].toStdString();
    EXPECT_EQ(form->model().links(1), FolderLinks({a.toUtf8()}));
    EXPECT_EQ(captions('C'), QStringList({a}) + Commands);
    EXPECT_EQ(names('C'), namesBefore);
    EXPECT_EQ(storeBytes(), before);

    // With the lock released the same folder goes in again. It brings no duplicate question to
    // answer, as the undo took it out of the list.
    holder.release();
    addFavorite('C', b);
    QCoreApplication::processEvents();
    // Still the one error from before: the refused save is not reported again, and the new one
    // brought none.
    EXPECT_EQ(dialogs->errors.size(), 1);
    EXPECT_EQ(form->model().links(1), FolderLinks({a.toUtf8(), b.toUtf8()}));
    EXPECT_TRUE(storeBytes().contains("\"Link2\"=")) << storeBytes().toStdString();
}

} // namespace
} // namespace dravik::test
