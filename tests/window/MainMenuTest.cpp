// The main popup menu's items and window commands on the real main window.
#include "window/MainMenu.h"
#include "tests/window/WindowFixture.h"
#include "window/Placement.h"
#include "window/Transparency.h"
#include "window/TrayIcon.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

namespace dravik::test {
namespace {

// Each test gets a freshly built window whose only drive is C:. The menu and tray pointers point
// into objects reached through the form, so they are good only while the form lives.
class MainMenuTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        auto v = std::make_unique<MountedVolumes>();
        v->drives['C'] = testing::FakeDrive{};
        start(std::move(v));
        // form is null until start() has built the window, so the menu can be fetched only after
        // that call.
        menu = &form->mainMenu();
        tray = &menu->CoolTrayIcon1();
    }
    // A missing name is recorded as a failure, but the null pointer is still returned, because an
    // ASSERT cannot be used in a function that returns a value.
    QAction *item(const char *name) const {
        QAction *a = menu->item(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // What the menu shows, one entry per item: "-" for a separator, "name:caption" else.
    static QStringList entries(const QMenu *m) {
        // Object name and caption are joined into one string, so a single list comparison catches
        // a wrong name, caption, order or separator.
        QStringList out;
        for (const QAction *a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + ":" + a->text());
        return out;
    }

    MainMenu *menu = nullptr;
    CoolTrayIcon *tray = nullptr;
};

TEST_F(MainMenuTest, HoldsEveryItemInOrder) {
    const QMenu *m = menu->PopupMenu1();
    EXPECT_EQ(m->objectName(), "PopupMenu1");
    EXPECT_EQ(entries(m),
              QStringList({"GotoTopRightAnchor1:Go to place", "-", "N50trans1:50% trans...",
                           "N0trans1:0% trans...", "OnTop1:Always on top",
                           "Hidetotray1:Hide to tray", "-", "Setup1:Setup", "About1:About", "-",
                           "LowSpaceAlerts1:Low space alerts...", "Exit1:Exit"}));
    // The first entry carries the submenu with the two corners. The assertion stops the test
    // before a null submenu would be read.
    const QMenu *place = m->actions().first()->menu();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(entries(place), QStringList({"opRight1:Top Right", "opBottom1:Bottom Right"}));
    EXPECT_TRUE(item("OnTop1")->isCheckable());
    EXPECT_FALSE(item("OnTop1")->isChecked());
}

TEST_F(MainMenuTest, AboutAndSetupCallTheirHooksAndDoNothingUnset) {
    item("About1")->trigger(); // no hook yet: nothing happens
    item("Setup1")->trigger();
    QStringList called;
    // The items are triggered in the opposite order to the one the hooks are set in. The list must
    // read setup, about, so an item wired to the other hook would show up, and so would a call
    // left over from the two triggers above.
    menu->about = [&] { called << "about"; };
    menu->setup = [&] { called << "setup"; };
    item("Setup1")->trigger();
    item("About1")->trigger();
    EXPECT_EQ(called, QStringList({"setup", "about"}));
}

TEST_F(MainMenuTest, CornersFollowTheWorkAreasEdges) {
    // The expected points follow from a window of 422 by 354. With the panel at the left, x is 48
    // + 1232 - 422 = 858 and the lower y is 0 + 800 - 354 = 446. With the panel at the bottom the
    // lower y is 760 - 354 = 406.
    const struct {
        const char *panel;
        QRect workArea;
        QPoint topRight, bottomRight;
    } cases[] = {
        {"at the left", QRect(48, 0, 1232, 800), QPoint(858, 0), QPoint(858, 446)},
        {"at the top", QRect(0, 30, 1280, 770), QPoint(858, 30), QPoint(858, 446)},
        {"at the bottom", QRect(0, 0, 1280, 760), QPoint(858, 0), QPoint(858, 406)},
    };
    form->show();
    for (const auto &c : cases) {
        menu->workArea = [&] { return c.workArea; };
        // Bottom first, then top, makes each trigger move the window. The first two cases share
        // the lower corner (858, 446), so without the trip to the top in between the second could
        // pass with no move at all.
        item("opBottom1")->trigger();
        EXPECT_EQ(form->pos(), c.bottomRight) << c.panel;
        item("opRight1")->trigger();
        EXPECT_EQ(form->pos(), c.topRight) << c.panel;
    }
    // Without a replacement: the primary screen's own work area.
    menu->workArea = nullptr;
    item("opBottom1")->trigger();
    // The real work area depends on the machine running the test, so the expected point is
    // computed instead of written down.
    EXPECT_EQ(form->pos(), bottomRightCorner(primaryWorkArea(), form->size()));
}

TEST_F(MainMenuTest, TransparencyHalfAndNone) {
    // Full opacity is checked first: alpha 255 with blending switched off. The 50% item then has
    // to switch blending on as well as change the value.
    item("N0trans1")->trigger();
    EXPECT_DOUBLE_EQ(form->windowOpacity(), 1.0);
    EXPECT_FALSE(form->transparency().isAlphaBlended());
    EXPECT_EQ(form->transparency().alphaBlendValue(), 255);
    item("N50trans1")->trigger();
    // The item sets alpha 150, which is an opacity of about 0.588. The tolerance of 0.005 is a
    // little more than one alpha step (1/255 is about 0.0039), which leaves room for rounding.
    EXPECT_NEAR(form->windowOpacity(), 150.0 / 255.0, 0.005);
    EXPECT_TRUE(form->transparency().isAlphaBlended());
    EXPECT_EQ(form->transparency().alphaBlendValue(), 150);
}

TEST_F(MainMenuTest, AlwaysOnTopTwiceReturnsToANormalWindowWhereItWas) {
    form->show();
    form->move(300, 200);
    QAction *onTop = item("OnTop1");
    // Asks the native window, while windowFlags() tells only what the widget has recorded. The
    // handle is fetched on each call because Qt may create a new native window when flags change,
    // and it exists only once the window has been shown.
    const auto staysOnTop = [&] {
        return form->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
    };
    onTop->trigger();
    EXPECT_TRUE(onTop->isChecked());
    EXPECT_TRUE(staysOnTop());
    EXPECT_EQ(form->pos(), QPoint(300, 200));
    // Hidden to the tray and back, it is still on top.
    tray->setAvailabilityProbe([] { return true; });
    // The same handler toggles: the first call hides the window and the second shows it again. The
    // probe has to report a tray beforehand, or the hiding is refused.
    menu->Hidetotray1Click();
    menu->Hidetotray1Click();
    EXPECT_TRUE(staysOnTop());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form->move(320, 210); // activation on showing may have put it back at the corner
    onTop->trigger();
    EXPECT_FALSE(onTop->isChecked());
    EXPECT_FALSE(staysOnTop());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The point differs from the first one, (300, 200), so the window must keep the place it has
    // now and not one remembered from the earlier switch.
    EXPECT_EQ(form->pos(), QPoint(320, 210));
    // Qt::Tool consists of several bits and testFlag() wants all of them, so this fails if
    // clearing the hint drops part of the window type.
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool)) << "still a tool window";
}

TEST_F(MainMenuTest, TrayIconHasItsHintPictureAndMenu) {
    QSystemTrayIcon *icon = tray->icon();
    EXPECT_EQ(icon->toolTip(), "Dravik v. 1.0");
    EXPECT_FALSE(icon->icon().isNull());
    EXPECT_EQ(icon->contextMenu(), menu->PopupMenu1());
    // The window has not been shown in this test, so the icon must appear without waiting for it.
    EXPECT_TRUE(icon->isVisible());
}

TEST_F(MainMenuTest, HideToTrayAndBackByMenuAndByIcon) {
    tray->setAvailabilityProbe([] { return true; });
    form->show();
    QAction *hide = item("Hidetotray1");
    EXPECT_TRUE(hide->isEnabled());

    const struct {
        const char *how;
        std::function<void()> back;
    } ways[] = {
        {"Show on Desktop", [&] { hide->trigger(); }},
        {"a click on the icon", [&] { emit tray->icon()->activated(QSystemTrayIcon::Trigger); }},
        {"a double click on the icon",
         [&] { emit tray->icon()->activated(QSystemTrayIcon::DoubleClick); }},
    };
    // Each way back must leave the window shown with the caption "Hide to tray", since the next
    // round starts by hiding it again with the same item.
    for (const auto &way : ways) {
        hide->trigger();
        EXPECT_FALSE(form->isVisible()) << way.how;
        EXPECT_FALSE(form->model().OnDesktop) << way.how;
        EXPECT_EQ(hide->text(), "Show on Desktop") << way.how;
        EXPECT_TRUE(tray->icon()->isVisible()) << way.how;

        // Counted after hiding, so only scans made by coming back can raise the number.
        const auto scans = volumes->scans.size();
        way.back();
        EXPECT_TRUE(form->isVisible()) << way.how;
        EXPECT_TRUE(form->model().OnDesktop) << way.how;
        EXPECT_EQ(hide->text(), "Hide to tray") << way.how;
        EXPECT_GT(volumes->scans.size(), scans) << way.how << ": no refresh at once";
    }
    // A click on the icon while the window is shown changes nothing visible.
    emit tray->icon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(hide->text(), "Hide to tray");
}

// MinimizeToTray: the window manager's iconify hides the window to the tray, as "Hide to tray"
// does; the icon brings it back out of the minimised state. Without a tray to come back by,
// the window is put back on the desktop instead.
TEST_F(MainMenuTest, MinimisingHidesTheWindowToTheTray) {
    // The probe reads this variable by reference, so the test can take the tray away later.
    bool trayHost = true;
    tray->setAvailabilityProbe([&] { return trayHost; });
    form->show();
    QAction *hide = item("Hidetotray1");
    const struct {
        const char *how;
        std::function<void()> minimise;
    } ways[] = {
        {"setWindowState", [&] { form->setWindowState(Qt::WindowMinimized); }},
        {"showMinimized", [&] { form->showMinimized(); }},
    };
    for (const auto &way : ways) {
        way.minimise();
        // Minimising may be reported only through later events, so the test runs the event loop
        // for up to two seconds until the window is hidden.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 2000)) << way.how;
        EXPECT_FALSE(form->model().OnDesktop) << way.how;
        EXPECT_EQ(hide->text(), "Show on Desktop") << way.how;
        EXPECT_TRUE(tray->icon()->isVisible()) << way.how;

        const auto scans = volumes->scans.size();
        emit tray->icon()->activated(QSystemTrayIcon::Trigger);
        EXPECT_TRUE(form->isVisible()) << way.how;
        // Visible alone is not enough: a shown window can still carry the minimised state, so the
        // icon must clear that too.
        EXPECT_FALSE(form->isMinimized()) << way.how;
        EXPECT_TRUE(form->model().OnDesktop) << way.how;
        EXPECT_EQ(hide->text(), "Hide to tray") << way.how;
        EXPECT_GT(volumes->scans.size(), scans) << way.how << ": no refresh at once";
    }

    trayHost = false;
    // The flag is changed before the probe is set again, so the new probe already answers false
    // when it is installed.
    tray->setAvailabilityProbe([&] { return trayHost; });
    form->showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isMinimized(); }, 2000))
        << "minimised with no way back";
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->model().OnDesktop);
    EXPECT_EQ(hide->text(), "Hide to tray");
}

TEST_F(MainMenuTest, WithoutANotificationAreaTheWindowIsNeverHidden) {
    bool trayHost = false;
    tray->setAvailabilityProbe([&] { return trayHost; });
    form->show();
    QAction *hide = item("Hidetotray1");
    EXPECT_FALSE(hide->isEnabled());
    // Kept so that the tooltip can be compared once a tray exists: the explanation has to go when
    // the item is enabled.
    const QString reason = hide->toolTip();
    EXPECT_TRUE(reason.contains("notification area")) << reason.toStdString();
    // Triggering a disabled action does nothing, so the handler is called directly to show that it
    // refuses by itself.
    menu->Hidetotray1Click(); // even when called some other way
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->model().OnDesktop);
    EXPECT_EQ(hide->text(), "Hide to tray");

    // A panel with a tray starts later.
    trayHost = true;
    tray->setAvailabilityProbe([&] { return trayHost; });
    EXPECT_TRUE(hide->isEnabled());
    EXPECT_NE(hide->toolTip(), reason);
    hide->trigger();
    EXPECT_FALSE(form->isVisible());

    // It ends while the window is hidden in it: the window comes back.
    trayHost = false;
    // Setting the probe must bring the window back at once, without a click or a wait, since with
    // the tray gone the user has no icon left to click.
    tray->setAvailabilityProbe([&] { return trayHost; });
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->model().OnDesktop);
    EXPECT_EQ(hide->text(), "Hide to tray");
    EXPECT_FALSE(hide->isEnabled());
}

TEST_F(MainMenuTest, ExitSavesAndRemovesTheIcon) {
    form->show();
    item("N0trans1")->trigger(); // "Trans" is saved only by the full save
    item("Exit1")->trigger();
    EXPECT_FALSE(tray->icon()->isVisible());
    // The fixture put this path into DRAVIK_REGISTRY before the window was built, so the real
    // store writes here. The file is read straight after the trigger, so the save must be finished
    // by then.
    QFile f(dir.filePath("registry.reg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(saved.contains("\"Trans\"=\"0\"")) << saved.toStdString();
}

} // namespace
} // namespace dravik::test
