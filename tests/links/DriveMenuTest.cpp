// The drive menus: built from the stored favourites, newest first; the dispatch of their
// items; favourites opened in the file manager exactly as stored; the menu at the pointer.
#include "tests/links/LinksFixture.h"
#include "tests/platform/shell/StandInOpener.h"

#include <QScreen>

namespace dravik::test {
namespace {

using DriveMenus = LinksFixture;

// The tail expected of every drive's menu, the separator counting as "-". Tests append it to the
// expected favourites, so a drive without any must show exactly these four entries.
const QStringList Commands = {"-", "Add Link", "Remove Link", "Change Label"};

struct MenuCase {
    const char *what;
    QStringList stored; // Link1.. as the store lists them
};

// TEST_P needs a fixture that also carries the parameter interface, so the plain DriveMenus alias
// cannot serve here.
class DriveMenuOfStoredLinks : public LinksFixture,
                               public ::testing::WithParamInterface<MenuCase> {};

// Writes n links in store order and expects them reversed. With three, the captions run /srv/c,
// /srv/b, /srv/a and the object names Link_3_2, Link_3_1, Link_3_0. With none, only the key's
// header is written.
TEST_P(DriveMenuOfStoredLinks, ListsTheNewestFirstThenTheCommands) {
    QString values;
    for (int k = 0; k < GetParam().stored.size(); ++k)
        values += QStringLiteral("\"Link%1\"=\"%2\"\n").arg(k + 1).arg(GetParam().stored[k]);
    // Written before start(), because the menus are expected to hold what the store contains when
    // the program starts.
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\E]\n" + values);
    start();

    QStringList expected, expectedNames;
    const qsizetype n = GetParam().stored.size();
    // Here i is the place in the menu and n - 1 - i the place in the store, counted from 0. For n
    // = 3, i = 0 gives stored[2], which is Link3 in the store but Link_3_2 as an object name: the
    // name's last number is one less than the store's.
    for (qsizetype i = 0; i < n; ++i) {
        expected << GetParam().stored[n - 1 - i];
        expectedNames << QStringLiteral("Link_3_%1").arg(n - 1 - i);
    }
    EXPECT_EQ(captions('E'), expected + Commands);
    // The 3 in these names is E's slot, counting from C as 1; the same number finds the row's icon
    // below.
    EXPECT_EQ(names('E'), expectedNames + QStringList({"minus_3", "Add_Link_3", "Remove_Link_3",
                                                       "Change_Label_3"}));
    // The favourites take the indexes 0 to n - 1, so the separator is at n, which is 0 when there
    // are none.
    EXPECT_TRUE(menu('E')->actions().at(int(n))->isSeparator());
    // Every other drive's menu holds the commands alone.
    EXPECT_EQ(captions('C'), Commands);
    EXPECT_EQ(captions('Z'), Commands);
    EXPECT_EQ(menu('E')->objectName(), "Menu_3");
    // Compares pointers: the row's icon must hold this very menu, not another one with equal
    // entries.
    EXPECT_EQ(rowControl<CanvasImage>(form.get(), row::ImType, 3)->popupMenu(), menu('E'));
}

INSTANTIATE_TEST_SUITE_P(Favourites, DriveMenuOfStoredLinks,
                         ::testing::Values(MenuCase{"none", {}}, MenuCase{"one", {"/srv/a"}},
                                           MenuCase{"two", {"/srv/a", "/srv/b"}},
                                           MenuCase{"three", {"/srv/a", "/srv/b", "/srv/c"}}),
                         caseName<MenuCase>);

// Each path has something that a shell, an option parser, a menu caption or a narrower encoding
// could alter: runs of blanks, quotes, an ampersand, non-ASCII letters, a leading dash, command
// substitution. All must reach the launcher character for character.
TEST_F(DriveMenus, FavouritesOpenInTheFileManagerExactlyAsStored) {
    const QStringList paths = {
        QStringLiteral("/srv/with blanks/and  two"),
        QStringLiteral("/srv/\"quoted\" and 'single'"),
        QStringLiteral("/srv/Tom & Jerry"),
        QStringLiteral("/srv/Fotos Ägypten/日本"),
        QStringLiteral("-rf --help"),
        QStringLiteral("/srv/$(touch x);`id`"),
    };
    QString values;
    for (int k = 0; k < paths.size(); ++k) {
        QString escaped = paths[k];
        // Values stand between double quotes in the store, so a quote inside a path is written
        // with a backslash before it; otherwise the value would end there. /srv/"quoted" becomes
        // /srv/\"quoted\" in the file, while the launcher must get the path without backslashes.
        escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
        values += QStringLiteral("\"Link%1\"=\"%2\"\n").arg(k + 1).arg(escaped);
    }
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\C]\n" + values);
    start();
    ASSERT_EQ(captions('C').mid(0, paths.size()).size(), paths.size());
    // Chosen in store order, not in the menu's reversed order, so the launcher's record can be
    // compared with paths directly.
    for (const QString &p : paths)
        choose('C', p);
    EXPECT_EQ(launcher->folders, paths);
    EXPECT_TRUE(dialogs->errors.isEmpty());
    EXPECT_FALSE(addPanel().Panel18->isVisible());
    EXPECT_FALSE(removePanel().Panel19->isVisible());
}

// In an action's text a single "&" marks the next letter as a shortcut, so the menu must double it
// for display yet launch the undoubled path.
TEST_F(DriveMenus, AnAmpersandIsShownLiterallyAndStillDispatches) {
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\C]\n"
               "\"Link1\"=\"/srv/R&D\"\n\"Link2\"=\"/srv/&&x\"\n");
    start();
    // The item is looked up by the path as stored, although its text() has the ampersand doubled.
    QAction *rd = item('C', "/srv/R&D");
    ASSERT_NE(rd, nullptr);
    // Qt shows "&&" as one literal "&" and underlines nothing.
    EXPECT_EQ(rd->text(), "/srv/R&&D");
    // Each ampersand is doubled on its own, so two become four.
    EXPECT_EQ(item('C', "/srv/&&x")->text(), "/srv/&&&&x");
    rd->trigger();
    item('C', "/srv/&&x")->trigger();
    // Taking the path from the action's text would give /srv/R&&D here.
    EXPECT_EQ(launcher->folders, QStringList({"/srv/R&D", "/srv/&&x"}));
}

TEST_F(DriveMenus, TheSeparatorDoesNothingAndAFailedLaunchIsTold) {
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\C]\n"
               "\"Link1\"=\"/srv/gone\"\n");
    start();
    item('C', "-")->trigger();
    EXPECT_TRUE(launcher->folders.isEmpty());
    EXPECT_TRUE(dialogs->errors.isEmpty());

    // From here on the launcher reports failure. It is still asked, so it records the folder, and
    // the failure must lead to exactly one error that names the path.
    launcher->works = false;
    choose('C', "/srv/gone");
    EXPECT_EQ(launcher->folders, QStringList({"/srv/gone"}));
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains("/srv/gone"));
}

struct OpenerCase {
    const char *what;
    int exitCode;
    const char *toldContains; // null: nothing told
};

class DriveMenusOpener : public LinksFixture, public ::testing::WithParamInterface<OpenerCase> {};

// The real launcher with a stand-in opener that starts, waits to be let go, and then ends.
TEST_P(DriveMenusOpener, WhatTheDesktopReportsLaterIsToldNamingTheFolder) {
    StandInOpener opener(GetParam().exitCode);
    // Set before start(), so that the window is started with the real launcher instead of the
    // recording one.
    desktopLauncher = true;
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\C]\n"
               "\"Link1\"=\"/srv/gone away\"\n");
    start();
    choose('C', "/srv/gone away");
    // choose() must return while the opener still runs: release() comes only later on this same
    // thread, so a launch that waited for the opener's end would never get there. The wait keeps
    // the event loop turning.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.arguments().isEmpty(); }, 60000))
        << "the opener was never started";
    EXPECT_EQ(opener.arguments(), "file:///srv/gone%20away\n");
    EXPECT_TRUE(dialogs->errors.isEmpty()) << "nothing is known before the opener ends";
    opener.release();
    if (GetParam().toldContains) {
        // The opener's end is noticed through the event loop, so the error can come some time
        // after release(). The count is asserted before errors[0] is read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->errors.isEmpty(); }, 60000));
        ASSERT_EQ(dialogs->errors.size(), 1);
        EXPECT_TRUE(dialogs->errors[0].contains("/srv/gone away"))
            << dialogs->errors[0].toStdString();
        EXPECT_TRUE(dialogs->errors[0].contains(GetParam().toldContains))
            << dialogs->errors[0].toStdString();
    } else {
        // Another launch that fails, after the first one ended: once it is told, the first
        // one's end has been seen too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return opener.ended(); }, 60000));
        // Released before it is launched, so it ends with code 4 without holding the test up.
        StandInOpener failing(4);
        failing.release();
        choose('C', "/srv/gone away");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->errors.isEmpty(); }, 60000));
        // The one error belongs to the second launch; two would mean that the first, which ended
        // with 0, had been reported as a failure as well.
        EXPECT_EQ(dialogs->errors.size(), 1) << dialogs->errors.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ExitCodes, DriveMenusOpener,
                         ::testing::Values(OpenerCase{"opened", 0, nullptr},
                                           OpenerCase{"no_method", 3, "no program to open"},
                                           OpenerCase{"failed", 4, "failed"}),
                         caseName<OpenerCase>);

TEST_F(DriveMenus, CommandsShowTheirPanelOrEditorForTheirOwnDrive) {
    start();
    choose('D', drive_menu::AddLink);
    // isVisibleTo() tells whether the panel would show if the window did. The window is not shown
    // in this test, so isVisible() could not tell an open panel from a closed one.
    EXPECT_TRUE(addPanel().Panel18->isVisibleTo(form.get()));
    EXPECT_EQ(addPanel().Panel18->pos(), QPoint(0, 0));
    // The label carries the slot of the drive the panel was opened for, "2" for D and "1" for C,
    // and must itself stay hidden.
    EXPECT_EQ(addPanel().Label11->text(), "2");
    EXPECT_FALSE(addPanel().Label11->isVisibleTo(form.get()));

    choose('C', drive_menu::RemoveLink);
    EXPECT_FALSE(addPanel().Panel18->isVisibleTo(form.get())) << "one link panel at a time";
    EXPECT_TRUE(removePanel().Panel19->isVisibleTo(form.get()));
    EXPECT_EQ(removePanel().Panel19->pos(), QPoint(0, 0));
    EXPECT_EQ(removePanel().Label16->text(), "1");

    // The reverse of the step before: opening the add panel has to close the remove panel, also
    // when the two belong to different drives.
    choose('D', drive_menu::AddLink);
    EXPECT_FALSE(removePanel().Panel19->isVisibleTo(form.get()));
    addPanel().SpeedButton4->click();
    EXPECT_FALSE(addPanel().Panel18->isVisibleTo(form.get()));
    choose('D', drive_menu::RemoveLink);
    removePanel().SpeedButton6->click();
    EXPECT_FALSE(removePanel().Panel19->isVisibleTo(form.get()));

    // Only the editor in D's row, slot 2, may open; C's in slot 1 stays closed.
    choose('D', drive_menu::ChangeLabel);
    EXPECT_TRUE(rowControl<QLineEdit>(form.get(), row::Label_Edit, 2)->isVisibleTo(form.get()));
    EXPECT_FALSE(rowControl<QLineEdit>(form.get(), row::Label_Edit, 1)->isVisibleTo(form.get()));
    EXPECT_TRUE(launcher->folders.isEmpty());
}

// Qt keeps sibling widgets in stacking order in children(), later ones on top. The panels
// therefore have to come after the rows' labels and icons, which they cover, and before the label
// editors, which must stay in view above them.
TEST_F(DriveMenus, PanelsLieOverTheRowsAndUnderTheOpenEditors) {
    start();
    const QObjectList &children = form->children();
    // Gives the index of the child with that name, or -1. A missing panel thus fails the first
    // comparison, since no child has an index below -1.
    auto place = [&](const QString &name) {
        for (qsizetype i = 0; i < children.size(); ++i)
            if (children[i]->objectName() == name)
                return i;
        return qsizetype(-1);
    };
    for (const char *panel : {"Panel18", "Panel19"}) {
        EXPECT_GT(place(panel), place("LLabel_1")) << panel;
        EXPECT_GT(place(panel), place("ImType_24")) << panel;
        EXPECT_LT(place(panel), place("Label_Edit_1")) << panel;
    }
}

// The left edge is the pointer's x less the menu's width: 1000 - 120 = 880. At x = 120 it is
// exactly 0, which is still on the screen. At x = 100 it would be -20, so the menu's left edge
// goes to the pointer instead. The top stays at the pointer's y throughout.
TEST(DriveMenuPlacement, RightEdgeAtThePointerUnlessThatLeavesTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    EXPECT_EQ(DriveMenu::rightAlignedAt({1000, 300}, {120, 90}, screen), QPoint(880, 300));
    EXPECT_EQ(DriveMenu::rightAlignedAt({120, 300}, {120, 90}, screen), QPoint(0, 300));
    EXPECT_EQ(DriveMenu::rightAlignedAt({100, 300}, {120, 90}, screen), QPoint(100, 300));
}

TEST_F(DriveMenus, RightClickOnTheTypeIconOpensItsMenuWithTheRightEdgeAtThePointer) {
    start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto *icon = rowControl<CanvasImage>(form.get(), row::ImType, 2);
    ASSERT_TRUE(icon->isVisible());
    const QPoint at(4, 4);
    // The click event carries its own position and does not move the cursor. Setting both to the
    // same point makes the result independent of which one the menu is placed by.
    QCursor::setPos(icon->mapToGlobal(at));
    QTest::mouseClick(icon, Qt::RightButton, {}, at);
    QMenu *m = menu('D');
    ASSERT_TRUE(m->isVisible()) << "a right click opens the drive's menu";
    EXPECT_EQ(QApplication::activePopupWidget(), m);
    const QPoint pointer = icon->mapToGlobal(at);
    const QRect area = m->screen()->availableGeometry();
    // Where the window opens is not fixed by the test. If there is no room for the menu left of
    // the pointer, it rightly opens to the right, and these two checks do not apply.
    if (pointer.x() - m->width() >= area.left()) {
        // QRect::right() is the last column inside, left + width - 1. A menu 120 wide at x 880
        // spans 880..999, so 1 is added to reach a pointer at 1000.
        EXPECT_EQ(m->geometry().right() + 1, pointer.x()) << "right edge at the pointer";
        EXPECT_EQ(m->geometry().top(), pointer.y());
    }
    m->hide();
    EXPECT_FALSE(menu('C')->isVisible());
}

// Qt opens a menu that does not fit below the pointer upwards, and one that does not fit left
// of it to the right: wherever it lies vertically, its right edge stays at the pointer unless
// that would leave the screen.
TEST_F(DriveMenus, TheRightEdgeStaysAtThePointerAtEveryCornerOfTheScreen) {
    start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto *icon = rowControl<CanvasImage>(form.get(), row::ImType, 1);
    const QPoint inIcon(4, 4);
    // The clicked point measured from the window's corner. Moving the window to the wanted pointer
    // position less this offset brings the icon under that position.
    const QPoint iconInForm = icon->mapTo(form.get(), inIcon);
    const QRect area = form->screen()->availableGeometry();
    // Each case names the menu edges that must touch the pointer. At the bottom right only 10
    // pixels remain below, so the menu opens upwards, but there is room to its left. At the bottom
    // left 20 pixels are too few for its width, so it flips to the right as well.
    const struct {
        const char *where;
        QPoint pointer;
        bool rightEdgeAtPointer; // else its left edge
        bool upwards;            // its bottom at the pointer, else its top
    } cases[] = {
        {"in the middle", area.center(), true, false},
        {"at the bottom right", area.bottomRight() - QPoint(10, 10), true, true},
        {"at the bottom left", area.bottomLeft() + QPoint(20, -10), false, true},
        {"at the top left", area.topLeft() + QPoint(20, 10), false, false},
    };
    QMenu *m = menu('C');
    for (const auto &c : cases) {
        form->move(c.pointer - iconInForm);
        // Confirms that the window really went where it was sent; a window placed elsewhere would
        // make all the edges checked below meaningless.
        ASSERT_EQ(icon->mapToGlobal(inIcon), c.pointer) << c.where;
        QCursor::setPos(c.pointer);
        QTest::mouseClick(icon, Qt::RightButton, {}, inIcon);
        ASSERT_TRUE(m->isVisible()) << c.where;
        const QRect g = m->geometry();
        EXPECT_TRUE(area.contains(g))
            << c.where << ": " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        if (c.rightEdgeAtPointer)
            EXPECT_EQ(g.right() + 1, c.pointer.x())
                << c.where << ": spans x " << g.left() << ".." << g.right();
        else
            EXPECT_EQ(g.left(), c.pointer.x()) << c.where;
        // As with right(), bottom() is the last row inside, so a menu opened upwards ends in the
        // row just above the pointer.
        if (c.upwards)
            EXPECT_EQ(g.bottom() + 1, c.pointer.y())
                << c.where << ": spans y " << g.top() << ".." << g.bottom();
        else
            EXPECT_EQ(g.top(), c.pointer.y()) << c.where;
        // Closed before the next round, so that its visibility there proves a new opening.
        m->hide();
    }
}

// The separator is drawn as a line of its own between rows of the menu's background, also
// when it is the menu's first item (a drive without favourites).
TEST_F(DriveMenus, TheSeparatorLineIsSeenWithAndWithoutFavourites) {
    // Only D gets a favourite, so the loop meets the separator as the first item in C's menu and
    // as the second in D's.
    writeStore("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\D]\n"
               "\"Link1\"=\"/srv/a\"\n");
    start();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (char letter : {'C', 'D'}) {
        QMenu *m = menu(letter);
        m->popup(QPoint(300, 200));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m));
        QAction *separator = item(letter, "-");
        ASSERT_TRUE(separator && separator->isVisible()) << letter;
        const QRect s = m->actionGeometry(separator);
        const QImage shot = m->grab().toImage();
        const int x = shot.width() / 2;
        // The background beside the last command's caption.
        const QRect last = m->actionGeometry(m->actions().last());
        const QRgb background = shot.pixel(last.right() - 4, last.center().y());
        // A line row below a row of background that is not the menu's frame.
        int line = -1;
        // Takes the first row that differs from the background while the row above equals it.
        // Starting at 2 or lower down keeps the row above at 1 or more, so row 0 is never
        // compared, even when the separator is the first item. If nothing matches, line stays -1
        // and the check below fails.
        for (int y = std::max(s.top(), 2); y <= s.bottom() && line < 0; ++y)
            if (shot.pixel(x, y) != background && shot.pixel(x, y - 1) == background)
                line = y;
        EXPECT_GE(line, 0) << letter << ": no line in the separator's " << s.height()
                           << " rows at y " << s.top();
        m->hide();
    }
}

TEST_F(DriveMenus, MenusAndLabelsAreAsLeftAfterARestart) {
    start();
    addFavorite('C', root('C') + "/Music");
    addFavorite('C', root('C') + "/Documents");
    addFavorite('D', root('D') + "/Films");
    // Removing a favourite asks first, so the yes has to be ready before removeRow().
    dialogs->answerYes = true;
    removeRow('C', 1); // Music, the older one
    // Adds to a list that has just been renumbered: with Music gone, Documents moves down to Link1
    // and Letters becomes Link2, so Letters must be listed first.
    addFavorite('C', root('C') + "/Documents/Letters");
    choose('D', drive_menu::ChangeLabel);
    QLineEdit *edit = rowControl<QLineEdit>(form.get(), row::Label_Edit, 2);
    edit->setText("Backups");
    QTest::keyClick(edit, Qt::Key_Return);
    // Taken before the restart to compare with afterwards. The lists are also spelled out below,
    // since a menu that was wrong both times would still equal itself.
    const QStringList menuC = captions('C'), menuD = captions('D');

    restart();
    EXPECT_EQ(captions('C'), menuC);
    EXPECT_EQ(captions('D'), menuD);
    EXPECT_EQ(menuC,
              QStringList({root('C') + "/Documents/Letters", root('C') + "/Documents"}) + Commands);
    EXPECT_EQ(menuD, QStringList({root('D') + "/Films"}) + Commands);
    EXPECT_EQ(form->model().label(2), "Backups");
    EXPECT_EQ(rowControl<FrameworkLabel>(form.get(), row::LLabel, 2)->text(), "Backups");
}

} // namespace
} // namespace dravik::test
