// The Remove Link panel: the drive's favourites newest first, removal after a confirmation
// from list, menu, list box and store together, and what an empty list or a refusing store does.
#include "tests/links/LinksFixture.h"

namespace dravik::test {
namespace {

// Drives the Remove Link panel through its own button and compares the list box, the drive's menu,
// the model and the stored values after each step. SetUp writes three favourites for drive E
// before start() builds the form on that store. The store and the model hold favourites oldest
// first while the panel and the menu show them newest first, so the expected lists run in opposite
// directions. Answers to the confirmation come from the recording dialogs, so answerYes must be
// set before the click that asks.
class RemoveLink : public LinksFixture {
protected:
    void SetUp() override {
        LinksFixture::SetUp();
        writeStore("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\E]\n"
                   "\"Label\"=\"Archive\"\n\"Link1\"=\"/srv/a\"\n\"Link2\"=\"/srv/b\"\n"
                   "\"Link3\"=\"/srv/c\"\n");
        start();
    }
    // The parts are joined with carriage returns, and the tests compare the whole text, including
    // the space after "delete".
    QString question(const QString &row) const {
        return lines({"You want delete ", row, "From Favorite Links?"});
    }
};

// The tail of a drive's menu below its favourites; a drive without favourites shows just these.
const QStringList Commands = {"-", "Add Link", "Remove Link", "Change Label"};

TEST_F(RemoveLink, PanelHoldsItsControlsAndListsTheNewestFirst) {
    const RemoveLinkPanel &p = removePanel();
    EXPECT_EQ(p.Panel19->geometry(), QRect(0, 8, 236, 337));
    // Asks whether the panel would show if the form did, which works although start() does not
    // show the form.
    EXPECT_FALSE(p.Panel19->isVisibleTo(form.get()));
    auto child = [&](const char *name) {
        return p.Panel19->findChild<QWidget *>(QString::fromLatin1(name));
    };
    // The two shapes together fill the panel: this one ends at 3 + 233 = 236 across and 2 + 335 =
    // 337 down, the panel's own size.
    EXPECT_EQ(child("Shape3")->geometry(), QRect(3, 2, 233, 335));
    EXPECT_EQ(child("Shape4")->geometry(), QRect(0, 0, 233, 334));
    // One pixel right of and below Label14, which makes it the shadow of that caption.
    EXPECT_EQ(child("Label13")->pos(), QPoint(37, 5));
    EXPECT_EQ(child("Label14")->pos(), QPoint(36, 4));
    EXPECT_EQ(static_cast<FrameworkLabel *>(child("Label14"))->text(),
              "Remove Links from Favorite");
    EXPECT_EQ(p.ListBox1->geometry(), QRect(8, 24, 217, 257));
    EXPECT_EQ(p.SpeedButton7->geometry(), QRect(9, 287, 216, 17));
    EXPECT_EQ(p.SpeedButton7->text(), "Remove Link");
    EXPECT_EQ(p.SpeedButton6->geometry(), QRect(61, 311, 121, 17));
    EXPECT_EQ(p.SpeedButton6->text(), "hide Remove Links");
    // Each caption is drawn over its own navy copy.
    for (FlatButton *button : {p.SpeedButton7, p.SpeedButton6}) {
        EXPECT_EQ(button->shadowColor(), clNavy);
        EXPECT_EQ(button->shadowOffset(), QPoint(1, 1));
    }
    EXPECT_EQ(p.Label16->pos(), QPoint(32, 312));
    EXPECT_FALSE(p.Label16->isVisibleTo(p.Panel19));

    choose('E', drive_menu::RemoveLink);
    EXPECT_EQ(listRows(), QStringList({"/srv/c", "/srv/b", "/srv/a"}));
    // The label is hidden inside the panel but still carries the number of rows.
    EXPECT_EQ(p.Label16->text(), "3");
    // Refilled on every opening, from that drive's list.
    choose('C', drive_menu::RemoveLink);
    EXPECT_TRUE(listRows().isEmpty());
}

TEST_F(RemoveLink, RemovingTheMiddleOfThreeRenumbersTheStore) {
    dialogs->answerYes = true;
    // Row 1 of c, b, a is /srv/b, stored as Link2. Once it is gone /srv/c moves from Link3 to
    // Link2, so the numbers stay without a gap.
    removeRow('E', 1);
    EXPECT_EQ(dialogs->questions, QStringList({question("/srv/b")}));
    EXPECT_EQ(listRows(), QStringList({"/srv/c", "/srv/a"}));
    EXPECT_EQ(captions('E'), QStringList({"/srv/c", "/srv/a"}) + Commands);
    // Slot 3 is drive E, counting from C as 1.
    EXPECT_EQ(form->model().links(3), FolderLinks({"/srv/a", "/srv/c"}));
    // stored() settles the queued saves before it reads, so no wait is needed here.
    EXPECT_EQ(stored('E'),
              StoredValues({{"Label", "Archive"}, {"Link1", "/srv/a"}, {"Link2", "/srv/c"}}));
    EXPECT_FALSE(removePanel().ListBox1->selectionModel()->hasSelection())
        << "no row selected after";
    EXPECT_TRUE(removePanel().Panel19->isVisibleTo(form.get())) << "the panel stays open";
    // The remaining items still open their own folders.
    choose('E', "/srv/a");
    EXPECT_EQ(launcher->folders, QStringList({"/srv/a"}));
}

TEST_F(RemoveLink, NothingSelectedProposesTheNewestAndNoKeepsEverything) {
    // Opens the panel directly because removeRow() would select a row first.
    choose('E', drive_menu::RemoveLink);
    const QString before = storeBytes();
    // With no row selected the click makes row 0 current and asks about it; answerYes has not been
    // set yet, and the test relies on that meaning no.
    removePanel().SpeedButton7->click();
    EXPECT_EQ(dialogs->questions, QStringList({question("/srv/c")}));
    EXPECT_EQ(removePanel().ListBox1->currentIndex().row(), 0);
    EXPECT_EQ(listRows(), QStringList({"/srv/c", "/srv/b", "/srv/a"}));
    EXPECT_EQ(captions('E'), QStringList({"/srv/c", "/srv/b", "/srv/a"}) + Commands);
    // Comparing the whole file also catches a change outside drive E's values.
    EXPECT_EQ(storeBytes(), before);

    dialogs->answerYes = true;
    // Clears the selection but not the current index, which stays on row 0, so the next click
    // again concerns /srv/c.
    removePanel().ListBox1->clearSelection();
    removePanel().SpeedButton7->click();
    EXPECT_EQ(captions('E'), QStringList({"/srv/b", "/srv/a"}) + Commands);
    EXPECT_EQ(storedLinks('E'), StoredValues({{"Link1", "/srv/a"}, {"Link2", "/srv/b"}}));
}

TEST_F(RemoveLink, AnEmptyListDoesNothing) {
    dialogs->answerYes = true;
    // Row 0 is a different favourite on each pass: /srv/c, then /srv/b, then /srv/a.
    for (int i = 0; i < 3; ++i)
        removeRow('E', 0);
    EXPECT_EQ(captions('E'), Commands);
    EXPECT_TRUE(storedLinks('E').empty());
    const QString before = storeBytes();
    // Drops the three questions asked above, so the check below counts just the clicks on the
    // empty list.
    dialogs->questions.clear();
    removePanel().SpeedButton7->click();
    removePanel().SpeedButton7->click();
    EXPECT_TRUE(dialogs->questions.isEmpty());
    EXPECT_TRUE(dialogs->errors.isEmpty());
    EXPECT_EQ(captions('E'), Commands);
    EXPECT_EQ(storeBytes(), before);
    // The drive's commands still work.
    choose('E', drive_menu::AddLink);
    EXPECT_TRUE(addPanel().Panel18->isVisibleTo(form.get()));
}

TEST_F(RemoveLink, ARefusedStoreWriteIsToldOnceAndUndone) {
    // refuseWrites() settles earlier saves before the folder turns read-only, and TearDown undoes
    // the mount.
    if (!privateMountsAvailable || !refuseWrites())
        GTEST_SKIP() << "needs root for a read-only bind mount in a private mount namespace";
    dialogs->answerYes = true;
    const QString before = storeBytes();
    // Object names are kept as well as captions, so the undo must bring back the same item names
    // in the same order.
    const QStringList namesBefore = names('E');
    removeRow('E', 1);
    // The save is queued, so its refusal may arrive after removeRow() returns; the error and the
    // undo can be checked only once it has settled.
    test::settleSaves();
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains("drive E")) << dialogs->errors[0].toStdString();
    EXPECT_EQ(listRows(), QStringList({"/srv/c", "/srv/b", "/srv/a"}));
    EXPECT_EQ(names('E'), namesBefore);
    EXPECT_EQ(captions('E'), QStringList({"/srv/c", "/srv/b", "/srv/a"}) + Commands);
    EXPECT_EQ(form->model().links(3), FolderLinks({"/srv/a", "/srv/b", "/srv/c"}));
    EXPECT_EQ(storeBytes(), before);
    // The restored item must still be tied to its own folder, not just show the right caption.
    choose('E', "/srv/b");
    EXPECT_EQ(launcher->folders, QStringList({"/srv/b"}));
}

} // namespace
} // namespace dravik::test
