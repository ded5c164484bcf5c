// The in-place label editors: opened by "Change Label" on the current label, committed by
// Enter alone, stored at once, shown at once, and "-" bringing back the volume name.
#include "tests/links/LinksFixture.h"

namespace dravik::test {
namespace {

// Opens the label editor of a drive's row, types into it and reads the label back from the places
// where it can differ: the editor, the label shown in the row, the program's model and the store.
// Typed text stays in the editor until Enter carries it to the other three; Escape drops it. The
// helpers look the controls up in the running form, so start() has to come first, after anything
// the test puts into the store.
class LabelEditing : public LinksFixture {
protected:
    QLineEdit *editor(char letter) const {
        return rowControl<QLineEdit>(form.get(), row::Label_Edit, slotOf(letter));
    }
    QString shown(char letter) const {
        return rowControl<FrameworkLabel>(form.get(), row::LLabel, slotOf(letter))->text();
    }
    std::string storedLabel(char letter) const {
        for (auto &v : stored(letter))
            if (v.first == "Label")
                return v.second;
        return "<none>";
    }
    // "Change Label", then the keys typed into the editor as a user types them.
    void typeLabel(char letter, const QString &text, bool clear = true) {
        // Opening fills the editor with the current label. With clear set to false that text
        // remains, and the keys are added to it.
        choose(letter, drive_menu::ChangeLabel);
        QLineEdit *e = editor(letter);
        if (clear)
            e->clear();
        // The keys are sent to the editor itself, so they arrive although opening it does not give
        // it the focus.
        QTest::keyClicks(e, text);
    }
};

TEST_F(LabelEditing, OpensOnTheCurrentLabelWithoutTakingTheFocus) {
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\D]\n"
               "\"Label\"=\"Backups\"\n");
    start();
    QLineEdit *e = editor('D');
    EXPECT_FALSE(e->isVisibleTo(form.get()));
    choose('D', drive_menu::ChangeLabel);
    EXPECT_TRUE(e->isVisibleTo(form.get()));
    EXPECT_EQ(e->text(), "Backups");
    EXPECT_FALSE(e->hasFocus());
    // Opening again drops what was typed but not committed.
    e->setText("half typed");
    choose('D', drive_menu::ChangeLabel);
    EXPECT_EQ(e->text(), "Backups");
}

TEST_F(LabelEditing, EnterWithoutTypingStoresTheLabelAgain) {
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\D]\n"
               "\"Label\"=\"Backups\"\n");
    start();
    // No keys and no clearing: this only opens the editor, leaving "Backups" in it for Enter to
    // commit.
    typeLabel('D', QString(), false);
    // Counted after the editor is open, so that only a scan caused by Enter can raise the number.
    const auto scans = volumes->scans.size();
    QTest::keyClick(editor('D'), Qt::Key_Return);
    EXPECT_FALSE(editor('D')->isVisibleTo(form.get()));
    EXPECT_EQ(storedLabel('D'), "Backups");
    EXPECT_EQ(shown('D'), "Backups");
    EXPECT_GT(volumes->scans.size(), scans) << "the strip is refreshed";
}

TEST_F(LabelEditing, EnterStoresTheTypedLabelAndShowsItAtOnce) {
    start();
    typeLabel('C', "System & more");
    EXPECT_EQ(storedLabel('C'), "<none>") << "nothing is stored before Enter";
    QTest::keyClick(editor('C'), Qt::Key_Return);
    EXPECT_EQ(form->model().label(1), "System & more");
    EXPECT_EQ(storedLabel('C'), "System & more");
    EXPECT_EQ(shown('C'), "System & more");
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(LabelEditing, DashBringsBackTheVolumeNameWhichTheNextFullSaveStores) {
    start();
    typeLabel('D', "Mine");
    QTest::keyClick(editor('D'), Qt::Key_Return);
    ASSERT_EQ(shown('D'), "Mine");
    typeLabel('D', "-");
    QTest::keyClick(editor('D'), Qt::Key_Return);
    EXPECT_EQ(shown('D'), "DATA") << "the volume name, at once";
    EXPECT_EQ(form->model().label(2), "DATA");
    // Enter stores the dash itself, while the model already holds "DATA". The two differ until
    // regist() writes the model's label over the dash.
    EXPECT_EQ(storedLabel('D'), "-") << "until the next full save";
    form->settings().regist();
    EXPECT_EQ(storedLabel('D'), "DATA");
}

TEST_F(LabelEditing, TwoOpenEditorsCommitOnTheirOwn) {
    start();
    typeLabel('C', "System");
    typeLabel('D', "Data disk");
    QTest::keyClick(editor('D'), Qt::Key_Return);
    EXPECT_EQ(storedLabel('D'), "Data disk");
    // C was typed first but has not had its Enter; committing D must neither store C's text nor
    // close its editor.
    EXPECT_EQ(storedLabel('C'), "<none>");
    EXPECT_TRUE(editor('C')->isVisibleTo(form.get())) << "the other editor stays open";
    EXPECT_EQ(editor('C')->text(), "System");
    QTest::keyClick(editor('C'), Qt::Key_Return);
    EXPECT_EQ(storedLabel('C'), "System");
    EXPECT_EQ(shown('C'), "System");
    EXPECT_EQ(shown('D'), "Data disk");
}

TEST_F(LabelEditing, EscapeClosesTheEditorAndStoresNothing) {
    start();
    typeLabel('D', "Draft");
    QTest::keyClick(editor('D'), Qt::Key_Escape);
    EXPECT_FALSE(editor('D')->isVisibleTo(form.get()));
    EXPECT_EQ(shown('D'), "DATA");
    EXPECT_EQ(storedLabel('D'), "<none>");
    EXPECT_EQ(form->model().label(2), "DATA") << "the scan's copy of the volume name";
    // Opened again, it shows the label, not the dropped draft.
    choose('D', drive_menu::ChangeLabel);
    EXPECT_EQ(editor('D')->text(), "DATA");
}

TEST_F(LabelEditing, AnEditorLeftOpenWhileItsDriveGoesAwayStillCommits) {
    start();
    typeLabel('D', "Stick");
    // The drive goes while its editor holds an uncommitted text. The refresh must leave the editor
    // open, and Enter must still store under D.
    volumes->drives.erase('D');
    form->refresh();
    EXPECT_TRUE(editor('D')->isVisibleTo(form.get()));
    QTest::keyClick(editor('D'), Qt::Key_Return);
    EXPECT_EQ(storedLabel('D'), "Stick");
    EXPECT_EQ(form->model().label(2), "Stick");
    // A newly made drive is put in, so the label shown has to come from what was committed, not
    // from the drive.
    volumes->drives['D'] = testing::FakeDrive{};
    form->refresh();
    EXPECT_EQ(shown('D'), "Stick") << "shown once the drive is back";
}

TEST_F(LabelEditing, ARefusedStoreWriteIsToldOnceAndKeptForTheNextSave) {
    start();
    // refuseWrites() is tried only where private mounts are available; if it cannot make the store
    // read-only, the test is skipped.
    if (!privateMountsAvailable || !refuseWrites())
        GTEST_SKIP() << "needs root for a read-only bind mount in a private mount namespace";
    const QString before = storeBytes();
    typeLabel('D', "Offline");
    QTest::keyClick(editor('D'), Qt::Key_Return);
    test::settleSaves();
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains("drive D")) << dialogs->errors[0].toStdString();
    // The refused write must leave the file exactly as it was, not partly rewritten.
    EXPECT_EQ(storeBytes(), before);
    // Kept in memory and shown: the next full save writes it.
    EXPECT_EQ(form->model().label(2), "Offline");
    EXPECT_EQ(shown('D'), "Offline");
    EXPECT_FALSE(editor('D')->isVisibleTo(form.get()));
    // Makes the store writable again; MNT_DETACH takes the mount away even if something still uses
    // it. The flag is then reset to match.
    umount2(storeDir.path().toLocal8Bit().constData(), MNT_DETACH);
    readOnly = false;
    // Nothing is typed again: the label written here comes from the model, which kept it after the
    // refusal.
    form->settings().regist();
    EXPECT_EQ(storedLabel('D'), "Offline");
}

} // namespace
} // namespace dravik::test
