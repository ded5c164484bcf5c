// "Low space alerts..." from the main menu: its dialog, saved under the alerts' own key, and
// the rows shown again with what it set.
#include "alerts/AlertSettings.h"
#include "alerts/AlertsDialog.h"
#include "tests/window/WindowFixture.h"

#include "platform/widgets/CanvasImage.h"
#include "window/MainMenu.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

namespace dravik::test {
namespace {

class AlertsMenu : public WindowFixture {};

// Samples the bar's picture at column 0, row 6, where its left border shows. A missing bar or a
// picture of six rows or fewer gives 0, which equals no qRgb() colour because those carry full
// alpha.
QRgb frameOf(TForm1 &form, int slot) {
    auto *bar = form.findChild<CanvasImage *>(QStringLiteral("Im_%1").arg(slot));
    return bar && bar->picture().height() > 6 ? bar->picture().pixel(0, 6) : 0;
}

TEST_F(AlertsMenu, TheDialogTurnsAlertsOffAndTheRowsShowIt) {
    auto v = std::make_unique<MountedVolumes>();
    v->drives['C'] = ::dravik::testing::FakeDrive{};
    // 1,000 bytes free of 100,000,000,000 is 0.000001 %, so D: is low from the first scan.
    v->drives['D'] = ::dravik::testing::FakeDrive{
        volumes::DRIVE_FIXED, volumes::VolumeInformation{"FULL", "ext4"},
        volumes::FreeSpace{1000, 100'000'000'000}, std::nullopt};
    // The drives are filled in before this, as the move leaves v empty.
    start(std::move(v));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->refresh();
    // Slots count from C: as 1, so D: is slot 2.
    EXPECT_EQ(frameOf(*form, 2), qRgb(255, 0, 0)) << "D: is critically low";

    QAction *item = form->mainMenu().item("LowSpaceAlerts1");
    ASSERT_NE(item, nullptr);
    item->trigger();
    alerts::AlertsDialog *dialog = form->lowSpaceAlerts().dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->parentWidget(), nullptr) << "a window of its own, not in the strip";
    // Triggered while the dialog is still open, the item must give back the same pointer.
    item->trigger();
    EXPECT_EQ(form->lowSpaceAlerts().dialog(), dialog) << "one dialog at a time";

    dialog->findChild<QCheckBox *>(QStringLiteral("Enabled"))->setChecked(false);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts::loadAlertSettings().enabled; }))
        << "saved under its own key";
    // The test calls no refresh() after OK, so the program itself has to redraw the row.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frameOf(*form, 2) == qRgb(0, 255, 255); }))
        << "the row as without alerts";
    // Asks for the dialog afresh, since the pointer held above may no longer be valid once it
    // closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->lowSpaceAlerts().dialog(); }));
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

} // namespace
} // namespace dravik::test
