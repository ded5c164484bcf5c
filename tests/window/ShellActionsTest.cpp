// Double clicks on a row: the drive in the file manager, the CD door; the type icon's zoom.
#define QTEST_QPA_MOUSE_HANDLING
#include "window/ShellActions.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveRows.h"
#include "tests/window/WindowFixture.h"
#include "window/CdDoor.h"

#include <QTest>

namespace dravik::test {
namespace {

using Move = OpticalDoor::Move;

// Runs a shown window over four drives: C: at the root, a stick at E:, a disc in F: and an empty
// optical drive G:. Row slots follow the letter and not the number of drives present: C is 1, E is
// 3, F is 4 and G is 5.
class ShellActionsTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        auto v = std::make_unique<MountedVolumes>();
        v->drives['C'] = testing::FakeDrive{};
        v->mountPoints['C'] = "/";
        v->drives['E'] =
            drive(volumes::DRIVE_REMOVABLE, volumes::VolumeInformation{"STICK", "vfat"},
                  volumes::FreeSpace{512, 2048});
        // The blanks and the # would be altered or cut off if the path were treated as a URL
        // without encoding.
        v->mountPoints['E'] = "/media/user/My Stick #1";
        // Two optical drives, one with a disc, one empty.
        v->drives['F'] = drive(volumes::DRIVE_CDROM, volumes::VolumeInformation{"DISC", "iso9660"},
                               volumes::FreeSpace{0, 700});
        v->mountPoints['F'] = "/media/user/DISC";
        v->deviceNodes['F'] = "/dev/sr0";
        v->drives['G'] = drive(volumes::DRIVE_CDROM, std::nullopt, std::nullopt);
        v->deviceNodes['G'] = "/dev/sr1";
        start(std::move(v));
        form->show();
        // The mouse events go through the window, so it has to be on screen before a test sends
        // any.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    QWidget *control(const char *prefix, int slot) const {
        auto *c = rowControl<QWidget>(form.get(), prefix, slot);
        EXPECT_NE(c, nullptr) << prefix << slot;
        return c;
    }
    // A failed assertion here leaves only this helper and the calling test goes on, so callers
    // also check what was recorded.
    void doubleClick(const char *prefix, int slot, Qt::KeyboardModifiers keys = {}) {
        QWidget *c = control(prefix, slot);
        ASSERT_TRUE(c->isVisible()) << prefix << slot;
        QTest::mouseDClick(c, Qt::LeftButton, keys, QPoint(2, 3));
    }
};

TEST_F(ShellActionsTest, EveryOpeningControlOfARowOpensItsOwnDrive) {
    const int E = 3;
    for (const char *prefix :
         {row::Im, row::LLabel, row::NameDisk, row::LSize, row::LSizeShad, row::ImType}) {
        // Emptied for each control, so the comparison also shows that one double click opens
        // exactly one folder.
        launcher->folders.clear();
        doubleClick(prefix, E);
        // One URL of the whole path: the blanks and the # stay part of it.
        EXPECT_EQ(launcher->folders, QStringList{"/media/user/My Stick #1"}) << prefix;
    }
    launcher->folders.clear();
    doubleClick(row::Im, 1);
    EXPECT_EQ(launcher->folders, QStringList{"/"});
}

TEST_F(ShellActionsTest, UnitLetterAndCdIconOpenNoFolder) {
    doubleClick(row::LSizeByte, 3);
    // F: has a mount point, so a folder could be opened. That none is opened is due to the
    // control, not to the drive.
    doubleClick(row::ImCD, 4);
    EXPECT_TRUE(launcher->folders.isEmpty()) << launcher->folders.join(", ").toStdString();
}

TEST_F(ShellActionsTest, AnEmptyOpticalDriveHasNoFolderToOpen) {
    // Slot 5 is G:, which has no entry in mountPoints, so its mount point comes back empty and the
    // launcher must not be called.
    form->shellActions().Im_1DblClick(control(row::Im, 5));
    EXPECT_TRUE(launcher->folders.isEmpty());
}

TEST_F(ShellActionsTest, TypeIconGrowsWhilePressedAndTheDoubleClickOpensTheDrive) {
    QWidget *icon = control(row::ImType, 3);
    const QPoint at = icon->pos();
    QTest::mousePress(icon, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(icon->size(), QSize(35, 35));
    EXPECT_EQ(icon->pos(), at) << "grows to the right and downwards";
    QTest::mouseRelease(icon, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(icon->size(), QSize(15, 15));
    // The double click brings presses and releases of its own, so the size is checked once more.
    // The single folder in the list shows that the plain click before it opened nothing.
    QTest::mouseDClick(icon, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(icon->size(), QSize(15, 15)) << "small again after the last release";
    EXPECT_EQ(launcher->folders, QStringList{"/media/user/My Stick #1"});
}

// Ctrl decides the direction, alone or together with Shift, while Shift and Alt without it still
// open. Slot 5 has no disc, and its door must move all the same.
TEST_F(ShellActionsTest, CdIconMovesTheDoorOfItsOwnDrive) {
    const struct {
        int slot;
        Qt::KeyboardModifiers keys;
        RecordingDoor::Call expected;
    } cases[] = {
        {4, {}, {"/dev/sr0", Move::Open}},
        {5, {}, {"/dev/sr1", Move::Open}},
        {4, Qt::ControlModifier, {"/dev/sr0", Move::Close}},
        {5, Qt::ControlModifier | Qt::ShiftModifier, {"/dev/sr1", Move::Close}},
        {5, Qt::ShiftModifier | Qt::AltModifier, {"/dev/sr1", Move::Open}},
    };
    for (const auto &c : cases) {
        door->calls.clear();
        doubleClick(row::ImCD, c.slot, c.keys);
        // Stops the test before calls[0] is read from an empty list, which is also what a double
        // click that never happened would leave.
        ASSERT_EQ(door->calls.size(), 1u) << c.slot;
        EXPECT_EQ(door->calls[0], c.expected) << c.slot << " keys " << int(c.keys);
    }
}

TEST_F(ShellActionsTest, EitherCtrlKeyCloses) {
    // The desktop reports the left and the right Ctrl key as the same modifier.
    Qt::KeyboardModifiers held;
    // A second CdDoor on the same doubles takes its keys from the lambda. It reads held at each
    // call, so the loop can change the keys without building a new object.
    CdDoor cd(*volumes, *door, [&] { return held; });
    for (Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(Qt::ControlModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)}) {
        held = keys;
        door->calls.clear();
        // With the keypad bit added the value no longer equals Ctrl alone, so the handler has to
        // test for the flag and not compare the whole value.
        cd.ImCD_1DblClick(control(row::ImCD, 4));
        ASSERT_EQ(door->calls.size(), 1u);
        EXPECT_EQ(door->calls[0].how, Move::Close);
    }
}

TEST_F(ShellActionsTest, ADriveNoLongerOpticalGetsNoDoorCommand) {
    // The icon is still there from the last scan, so a user could click it although the drive has
    // changed since.
    ASSERT_TRUE(control(row::ImCD, 4)->isVisible());
    // Since the last scan F:'s letter went to a disk, and G: went away.
    volumes->drives['F'] = testing::FakeDrive{};
    volumes->drives.erase('G');
    const auto scans = volumes->scans.size();
    form->cdDoor().ImCD_1DblClick(control(row::ImCD, 4));
    form->cdDoor().ImCD_1DblClick(control(row::ImCD, 5));
    EXPECT_TRUE(door->calls.empty());
    EXPECT_GT(volumes->scans.size(), scans) << "the type is asked afresh";
    // A mounted image counts as optical but has no door.
    volumes->drives['F'] = drive(volumes::DRIVE_CDROM, std::nullopt, std::nullopt);
    // Without an entry the device node comes back empty, so an optical type alone must not lead to
    // a door command.
    volumes->deviceNodes.erase('F');
    form->cdDoor().ImCD_1DblClick(control(row::ImCD, 4));
    EXPECT_TRUE(door->calls.empty());
}

} // namespace
} // namespace dravik::test
