/*
 * Drives the strip's rows through real key, mouse and accessibility calls and checks what comes
 * out: the focused slot, the open popup, the painted pixels and the accessible objects. The
 * fixture fills a fake set of volumes, builds the strip from it and waits for an active window;
 * each test then sends keys through press and reads the result through keys(). A change to the
 * fake volumes or settings reaches the rows only with the next refresh(). The macro must stand
 * before QTest is first included: it makes widget clicks travel through the window, so they land
 * on whatever widget lies at that point.
 */
#define QTEST_QPA_MOUSE_HANDLING
// The rows by keyboard and as screen readers meet them, on real widgets: the focus over the
// present drives, Enter and the menu keys, the focus mark, and the one object per drive.
#include "tests/support/StripFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace dravik::testing {
namespace {

using volumes::FreeSpace;
using volumes::VolumeInformation;

class RowKeysTest : public StripFixture {
protected:
    std::vector<QString> opened; // the controls Im_1DblClick was given

    // The order matters: the handler is set on the strip that build() makes, and the window must
    // be active before a test starts, since QApplication has no focus widget without an active
    // window. If the wait fails, the fatal assertion keeps the test body from running.
    void SetUp() override {
        volumes.drives['C'] = {volumes::DRIVE_FIXED, VolumeInformation{"System", "ext4"},
                               FreeSpace{1000, 4000}, std::nullopt};
        // The empty label tests a name with nothing after the colon. The letters D and F stay
        // absent, so moving from one drive to the next has to skip a slot.
        volumes.drives['E'] = {volumes::DRIVE_RAMDISK, VolumeInformation{"", "tmpfs"},
                               FreeSpace{1024, 4096}, std::nullopt};
        volumes.drives['G'] = {volumes::DRIVE_FIXED, VolumeInformation{"Backup", "ext4"},
                               FreeSpace{0, 2048}, std::nullopt};
        volumes.mounts = {{'C', {"/"}}, {'E', {"/media/ram"}}, {'G', {"/srv/backup"}}};
        build();
        strip->handlers().Im_1DblClick = [this](QWidget *sender) {
            opened.push_back(sender->objectName());
        };
        strip->refresh();
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // A test that stops at a failed ASSERT can leave its menu open, and that menu would disturb
    // the next test. Popups can be stacked, so the topmost is closed until none is left.
    void TearDown() override {
        for (QWidget *popup = QApplication::activePopupWidget(); popup;
             popup = QApplication::activePopupWidget())
            popup->close();
    }

    RowKeys &keys() { return *strip->rowKeys(); }
    // A key as the keyboard gives it: to the focused control, which passes on what it leaves.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // With no focused control the key goes to the form itself, so the first key of a test
        // still arrives.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &form, key, mods);
    }
    QImage pixels() { return form.grab().toImage(); }
};

TEST_F(RowKeysTest, UpAndDownVisitThePresentDrivesOnly) {
    // Slot 0 means that no row is focused; the drives count from C: as 1, so E: is 3 and G: is 5.
    EXPECT_EQ(keys().focusedSlot(), 0);
    const struct {
        Qt::Key key;
        char focused;
    } steps[] = {{Qt::Key_Down, 'C'}, {Qt::Key_Down, 'E'}, {Qt::Key_Down, 'G'}, {Qt::Key_Down, 'G'},
                 {Qt::Key_Up, 'E'},   {Qt::Key_Up, 'C'},   {Qt::Key_Up, 'C'}};
    // The second Down at G: and the second Up at C: stay where they are: the focus stops at both
    // ends and does not wrap round.
    for (const auto &s : steps) {
        press(s.key);
        EXPECT_EQ(keys().focusedSlot(), slotOf(s.focused)) << "after " << s.key;
    }
    press(Qt::Key_Escape);
    EXPECT_EQ(keys().focusedSlot(), 0) << "Escape leaves the rows";
    press(Qt::Key_Up);
    EXPECT_EQ(keys().focusedSlot(), slotOf('G')) << "Up from no row reaches the last drive";

    // A drive that goes away is passed over.
    volumes.drives.erase('E');
    // From G: the next Up would have given E:; with E: gone from the refreshed rows it goes from
    // slot 5 straight to slot 1.
    strip->refresh();
    press(Qt::Key_Up);
    EXPECT_EQ(keys().focusedSlot(), slotOf('C'));
}

TEST_F(RowKeysTest, EnterOpensTheFocusedDriveAsADoubleClickDoes) {
    press(Qt::Key_Return);
    EXPECT_TRUE(opened.empty()) << "no row focused, nothing to open";
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    // One entry for each of the two Enter keys, both with the name label of slot 3 as the sender,
    // and none from the Return pressed before a row was focused.
    EXPECT_EQ(opened, (std::vector<QString>{"NameDisk_3", "NameDisk_3"}));
}

TEST_F(RowKeysTest, MenuKeysOpenTheRowsDriveMenuOrTheMainMenu) {
    for (const auto &[key, mods] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        // The key press has to return while the menu is still open, so the menu may not be run in
        // a blocking loop; the checks below would otherwise never be reached.
        press(key, mods);
        ASSERT_EQ(QApplication::activePopupWidget(), PopupMenu1) << "key " << key;
        EXPECT_EQ(PopupMenu1->pos(), form.mapToGlobal(QPoint(246, 21))) << "below the top row";
        // Sent to the menu directly, because press() aims at the application's focus widget and
        // not at the open popup.
        QTest::keyClick(PopupMenu1, Qt::Key_Escape);
        EXPECT_FALSE(PopupMenu1->isVisible()) << "Escape closes it as Qt does";
    }
    press(Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "F10 alone is no menu key";

    press(Qt::Key_Down);
    press(Qt::Key_Down);
    for (const auto &[key, mods] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        press(key, mods);
        QMenu *menu = rowControl<QMenu>(&form, row::Menu, slotOf('E'));
        ASSERT_EQ(QApplication::activePopupWidget(), menu) << "key " << key;
        // E: is slot 3 and rows are 14 pixels apart, so the menu opens at 255, 42 in the form.
        EXPECT_EQ(menu->pos(), form.mapToGlobal(QPoint(255, 14 * slotOf('E'))))
            << "at the row's type icon";
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_EQ(keys().focusedSlot(), slotOf('E')) << "the row keeps the focus";
    }
}

TEST_F(RowKeysTest, TheMarkShowsOnlyWhileTheKeyboardIsUsed) {
    const QImage resting = pixels();
    press(Qt::Key_Down);
    ASSERT_TRUE(keys().markShown());
    const QImage marked = pixels();
    // Without this the pixel loop below would pass even if no mark were painted at all.
    ASSERT_NE(marked, resting);
    // Only around C:'s row.
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) != resting.pixel(x, y)) {
                ASSERT_TRUE(RowKeys::rowArea(1).contains(x, y)) << x << "," << y;
            }

    // A click hides it; the focus stays for the next key.
    QTest::mouseClick(label(row::NameDisk, 1), Qt::LeftButton);
    EXPECT_FALSE(keys().markShown());
    EXPECT_EQ(pixels(), resting);
    // Down reaches E: only if the click left the focus on C:; had it been cleared, the same key
    // would give C: again.
    press(Qt::Key_Down);
    EXPECT_TRUE(keys().markShown());
    EXPECT_EQ(keys().focusedSlot(), slotOf('E'));
    // So does the pointer coming over the window.
    QEvent enter(QEvent::Enter);
    // The event goes to a label in C:'s row while E: has the focus, so the pointer need not be
    // over the focused row to hide the mark.
    QApplication::sendEvent(label(row::LSize, 1), &enter);
    EXPECT_FALSE(keys().markShown());
}

TEST_F(RowKeysTest, EachPresentDriveIsOneAccessibleObject) {
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&form);
    ASSERT_NE(window, nullptr);
    QStringList names;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface *child = window->child(i);
        ASSERT_NE(child, nullptr);
        // Child and index must agree both ways, as a screen reader may walk the window in either
        // direction.
        EXPECT_EQ(window->indexOfChild(child), i);
        if (child->role() == QAccessible::ListItem) {
            names << child->text(QAccessible::Name);
        } else if (qobject_cast<FrameworkControl *>(child->object())) {
            // Of the strip's own controls only those whose names begin with the ImCD prefix may
            // appear beside the rows; the others would repeat what a row already says.
            EXPECT_TRUE(child->object()->objectName().startsWith(QLatin1String(row::ImCD)))
                << "a painting control offered: " << child->object()->objectName().toStdString();
        }
    }
    EXPECT_EQ(names, (QStringList{"C: System, 1,000 bytes free of 4,000 bytes, 75 % used",
                                  "E:, 1,024 bytes free of 4,096 bytes, 75 % used",
                                  "G: Backup, 0 bytes free of 2,048 bytes, 100 % used"}));
    QAccessibleInterface *e = QAccessible::queryAccessibleInterface(keys().row(slotOf('E')));
    EXPECT_EQ(
        e->text(QAccessible::Description),
        "RAM Disk, tmpfs file system, mounted at /media/ram, 1,024 bytes free of 4,096 bytes, "
        "3,072 bytes used");
    EXPECT_EQ(e->parent()->object(), &form);
    EXPECT_TRUE(e->state().focusable);
    EXPECT_FALSE(e->state().invisible);
    // In screen coordinates: for slot 3 the top is 14 * 3 - 8 = 34 within the form. At 16 pixels
    // high and 14 apart, neighbouring rows overlap by 2.
    EXPECT_EQ(e->rect(),
              QRect(form.mapToGlobal(QPoint(244, 14 * slotOf('E') - 8)), QSize(178, 16)));

    // The unit the user chose, at once.
    model.settings.SizeUnit = 2;
    strip->refresh();
    // The interface fetched before the change is asked again, so the text must come from the row's
    // current state: 1,024 bytes are now 1 KB.
    EXPECT_EQ(e->text(QAccessible::Name), "E:, 1 KB free of 4 KB, 75 % used");
    // A drive that goes away leaves the window's objects.
    volumes.drives.erase('E');
    strip->refresh();
    for (int i = 0; i < window->childCount(); ++i)
        EXPECT_NE(window->child(i)->object(), keys().row(slotOf('E')));
}

} // namespace
} // namespace dravik::testing
