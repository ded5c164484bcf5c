// What each control of the Setup panel does to the settings, the rows and the store: the
// real panel, store (on a temporary file) and drive rows, the colour dialog answered by a
// double.
#define QTEST_QPA_MOUSE_HANDLING
#include "settings/SetupActions.h"
#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveStrip.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/FakeVolumes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>
#include <functional>

namespace dravik::test {
namespace {

// Runs the real panel, store and drive rows together, with doubles for the volumes, the window's
// transparency and the dialogs. A test acts on a control, then checks the model, the rows, the
// stored text and the refresh passes the action asked for.
class SetupActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        p.window.resize(422, 354);
        // C and D are slots 1 and 2, the two rows the tests look at.
        volumes.drives['C'] = testing::FakeDrive{};
        volumes.drives['D'] =
            testing::FakeDrive{volumes::DRIVE_FIXED, volumes::VolumeInformation{"DATA", "ext4"},
                               volumes::FreeSpace{3 << 20, 8 << 20}, std::nullopt};
        // The load comes before the rows are built and the actions attached, so both start from
        // loaded settings.
        p.store.LoadSettings();
        p.store.regist(); // every value stored, so that what is not saved shows
        // The window is the menu's parent and deletes it.
        auto *menu = new QMenu(&p.window);
        strip = std::make_unique<DriveStrip>(&p.window, p.model, volumes);
        strip->gen(menu);
        // The two refresh callbacks leave a letter before doing the real work: L for hides(), S
        // for disks(). The tests can then check which passes ran and in what order, as well as
        // their effect on the rows.
        actions = std::make_unique<SetupActions>(p.panel, p.model, p.store, p.timer1, p.dialogs,
                                                 SetupRefresh{[this] {
                                                                  passes += u'L';
                                                                  strip->hides();
                                                              },
                                                              [this] {
                                                                  passes += u'S';
                                                                  strip->disks();
                                                              }});
        strip->refresh();
        p.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
        // The setup panel does not show along with the window. It has to be visible for clicks and
        // focus to reach its controls, and for the clock to run.
        p.panel.Panel5()->show();
        // Whatever the setup itself triggered must not count as part of a test's first action.
        passes.clear();
    }

    void click(QWidget *control, Qt::KeyboardModifiers keys = {}) {
        QTest::mouseClick(control, Qt::LeftButton, keys, QPoint(3, 3));
    }
    // The pass order of the last action; cleared.
    QString takePasses() { return std::exchange(passes, QString()); }
    template <typename T = FrameworkLabel>
    T *row(const char *prefix, int slot) {
        // T has to be the class the control really has: text rows are FrameworkLabel, bars and
        // type icons are CanvasImage.
        return rowControl<T>(&p.window, prefix, slot);
    }
    // Returned by value, so a picture taken before an action can be compared with the one after
    // it.
    QImage bar(int slot) { return row<CanvasImage>(row::Im, slot)->picture(); }
    void type(const QString &text, bool enter) {
        QLineEdit *edit = p.panel.Edit1();
        edit->setFocus();
        // With everything selected the first key replaces the old text; otherwise "30" would be
        // added to the "10" already there.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
    }

    // The order matters. The file comes first so that the store's path is set before the program
    // exists, and the rows and actions come last so that they are destroyed before the program
    // they work on.
    StoreFile file;
    Program p;
    testing::FakeVolumes volumes;
    std::unique_ptr<DriveStrip> strip;
    std::unique_ptr<SetupActions> actions;
    QString passes;
};

TEST_F(SetupActionsTest, UnitButtonCyclesAndEveryRowFollows) {
    // The load leaves unit 1, so the steps are 2, 3 and 4, and the fourth click wraps round to 1.
    // The stored text is the unit's number, not its caption.
    const struct {
        const char *caption;
        const char *letter;
        const char *stored;
    } steps[] = {{"Kbyt", "K", "2"}, {"Mbyt", "M", "3"}, {"Gbyt", "G", "4"}, {"byte", "b", "1"}};
    ASSERT_EQ(p.panel.Panel15()->caption(), "byte");
    for (const auto &s : steps) {
        click(p.panel.Panel15());
        EXPECT_EQ(p.panel.Panel15()->caption(), s.caption);
        for (int slot : {1, 2})
            EXPECT_EQ(row(row::LSizeByte, slot)->text(), s.letter) << s.caption << slot;
        // A saving action runs hides, disks and hides again, once per click.
        EXPECT_EQ(takePasses(), "LSL");
        EXPECT_EQ(file.getMain(layout::TypeFormat), s.stored);
    }
}

TEST_F(SetupActionsTest, LabelModeStepsThreeTwoOneAndSavesEachStep) {
    Panel *swatch = p.panel.Panel20();
    // The default mode is 1, so the first step wraps to 3 and the third returns to 1. Each mode
    // has its own look: no caption for 3, left-aligned for 2, right-aligned for 1.
    const struct {
        std::int32_t mode;
        const char *caption;
        Panel::Alignment alignment;
    } steps[] = {{3, "", Panel::Alignment::Center},
                 {2, "label", Panel::Alignment::Left},
                 {1, "label", Panel::Alignment::Right}};
    for (const auto &s : steps) {
        click(swatch, Qt::ControlModifier);
        EXPECT_EQ(p.model.settings.LabelMode, s.mode);
        EXPECT_EQ(swatch->caption(), s.caption);
        EXPECT_EQ(swatch->alignment(), s.alignment);
        EXPECT_EQ(file.getMain(layout::LabelType), std::to_string(s.mode));
    }
    EXPECT_TRUE(p.dialogs.presets.isEmpty()) << "Ctrl+clicks open no dialog";

    // The double click steps too (its first click has opened the dialog by then).
    takePasses();
    // The loop ended in mode 1, so this step wraps to 3 again.
    actions->Panel20DblClick();
    EXPECT_EQ(p.model.settings.LabelMode, 3);
    EXPECT_EQ(takePasses(), "LSL");

    // A look the cycle does not know changes nothing, but still refreshes and saves.
    swatch->setCaption(QStringLiteral("label"));
    // "label" centred belongs to none of the three modes. The step is chosen by the swatch's look
    // and not by LabelMode, which is why the mode stays at 3.
    swatch->setAlignment(Panel::Alignment::Center);
    // Put in the file behind the store's back: finding "3" there afterwards shows that a save took
    // place although the mode did not change.
    file.putMain(layout::LabelType, "x");
    actions->Panel20DblClick();
    EXPECT_EQ(p.model.settings.LabelMode, 3);
    EXPECT_EQ(swatch->alignment(), Panel::Alignment::Center);
    EXPECT_EQ(takePasses(), "LSL");
    EXPECT_EQ(file.getMain(layout::LabelType), "3");
}

TEST_F(SetupActionsTest, CtrlClickOnTheLabelSwatchStepsWithoutDialog) {
    Panel *swatch = p.panel.Panel20();
    click(swatch, Qt::ControlModifier);
    EXPECT_TRUE(p.dialogs.presets.isEmpty());
    EXPECT_EQ(p.model.settings.LabelMode, 3);
    EXPECT_EQ(file.getMain(layout::LabelType), "3");

    // A colour other than the default, so the dialog's preset must have been read from the swatch.
    swatch->setColor(rgbColor(1, 2, 3));
    click(swatch);
    ASSERT_EQ(p.dialogs.presets.size(), 1);
    EXPECT_EQ(p.dialogs.presets[0], QColor(1, 2, 3));
    EXPECT_EQ(p.model.settings.LabelMode, 3) << "a plain click picks a colour only";
}

// Each swatch: preset with its colour; the pick recolours it (and its legend panel) and is
// saved; a cancel changes and saves nothing.
TEST_F(SetupActionsTest, ColourPicksTakeEffectAndAreSaved) {
    // Only the free and used colours have a legend panel; for the other three the pointer is null
    // and the check is skipped.
    const struct {
        Panel *swatch;
        Panel *legend;
        TColor SettingsModel::*copy;
        const char *value;
    } swatches[] = {
        {p.panel.Panel8(), p.panel.Panel12(), &SettingsModel::FreeColor, layout::Color1},
        {p.panel.Panel9(), p.panel.Panel13(), &SettingsModel::UsedColor, layout::Color2},
        {p.panel.Panel10(), nullptr, &SettingsModel::DigitsColor, layout::Color3},
        {p.panel.Panel11(), nullptr, &SettingsModel::BorderColor, layout::Color4},
        {p.panel.Panel20(), nullptr, &SettingsModel::LabelColor, layout::Color5},
    };
    int n = 0;
    for (const auto &s : swatches) {
        const TColor before = s.swatch->color();
        const QByteArray stored = file.bytes();
        // An empty pickedColor makes the double answer as if the user had cancelled.
        p.dialogs.pickedColor.reset();
        click(s.swatch);
        EXPECT_EQ(p.dialogs.presets.last(), toQColor(before));
        EXPECT_EQ(s.swatch->color(), before) << "cancelled";
        EXPECT_EQ(file.bytes(), stored) << "cancelled";
        EXPECT_EQ(takePasses(), "");

        // The red part grows by one per swatch, so a colour saved under another swatch's name
        // would be noticed. The first is 10 + 20 * 256 + 30 * 65536, stored as "1971210".
        const TColor picked = rgbColor(10 + n, 20, 30);
        ++n;
        p.dialogs.pickedColor = toQColor(picked);
        click(s.swatch);
        EXPECT_EQ(s.swatch->color(), picked);
        if (s.legend) {
            EXPECT_EQ(s.legend->color(), picked);
        }
        // The model's copy must follow the swatch, as the rows are drawn again in the passes
        // checked below.
        EXPECT_EQ(p.model.settings.*(s.copy), picked);
        EXPECT_EQ(file.getMain(s.value), std::to_string(picked));
        EXPECT_EQ(takePasses(), "LSL");
    }
}

TEST_F(SetupActionsTest, FreeColourPickRecoloursTheBarsAndItsCaptionBringsItBack) {
    // Taken with the default colour, and compared again after the caption has restored it.
    const QImage original = bar(1);
    p.dialogs.pickedColor = QColor(0, 200, 0);
    click(p.panel.Panel8());
    EXPECT_NE(bar(1), original);
    const std::string saved = file.getMain(layout::Color1);
    EXPECT_EQ(saved, std::to_string(rgbColor(0, 200, 0)));

    // The caption resets the swatch, the legend panel and the model, but the file keeps the picked
    // green, 51200, until something saves.
    click(p.panel.texts().Label131.front);
    EXPECT_EQ(p.panel.Panel8()->color(), clFuchsia);
    EXPECT_EQ(p.panel.Panel12()->color(), clFuchsia);
    EXPECT_EQ(p.model.settings.FreeColor, clFuchsia);
    EXPECT_EQ(bar(1), original);
    EXPECT_EQ(file.getMain(layout::Color1), saved) << "not saved";
}

// The captions' defaults; only "Color label:" saves at once.
TEST_F(SetupActionsTest, CaptionClicksBringBackTheDefaults) {
    const struct {
        const ShadowedText *caption;
        Panel *swatch;
        TColor colour;
        const char *value;
        bool saves;
    } captions[] = {
        {&p.panel.texts().Label131, p.panel.Panel8(), clFuchsia, layout::Color1, false},
        {&p.panel.texts().Label133, p.panel.Panel9(), clBlue, layout::Color2, false},
        {&p.panel.texts().Label135, p.panel.Panel10(), clYellow, layout::Color3, false},
        {&p.panel.texts().borderCaption, p.panel.Panel11(), clAqua, layout::Color4, false},
        {&p.panel.texts().Label18, p.panel.Panel20(), clLime, layout::Color5, true},
    };
    for (const auto &c : captions) {
        // Set directly, so there is a visible difference for the click to undo.
        c.swatch->setColor(rgbColor(1, 1, 1));
        // No save could write this "1": the swatch's present colour would be stored as 65793 and
        // its default as a larger number too. If it is still there after the click, nothing was
        // saved.
        file.putMain(c.value, "1");
        click(c.caption->front);
        EXPECT_EQ(c.swatch->color(), c.colour) << c.value;
        EXPECT_EQ(takePasses(), "LSL") << c.value;
        EXPECT_EQ(file.getMain(c.value), c.saves ? std::to_string(c.colour) : "1") << c.value;
        // Its navy copy answers the same way.
        c.swatch->setColor(rgbColor(1, 1, 1));
        // The shadow is a widget of its own lying beside the front text, so it needs its own click
        // handling.
        click(c.caption->shadow, {});
        EXPECT_EQ(c.swatch->color(), c.colour) << c.value;
        // Dropped so that the next caption's check starts from an empty record.
        takePasses();
    }
    EXPECT_EQ(p.panel.Panel13()->color(), clBlue);
    EXPECT_TRUE(p.dialogs.presets.isEmpty());
}

TEST_F(SetupActionsTest, ShowSwitchesActAtOnceAndWaitForTheNextSave) {
    ASSERT_FALSE(row<CanvasImage>(row::ImType, 1)->isHidden());
    click(p.panel.Panel16());
    EXPECT_EQ(p.panel.Panel16()->caption(), "Hide");
    EXPECT_EQ(p.panel.Panel16()->color(), clRed);
    EXPECT_FALSE(p.model.settings.ShowTypeIcon);
    EXPECT_TRUE(row<CanvasImage>(row::ImType, 1)->isHidden());
    // Without a save there is no second L: the switches run hides and disks only.
    EXPECT_EQ(takePasses(), "LS");
    // Still the value stored by the setup's full save, while the model already says false.
    EXPECT_EQ(file.getMain(layout::ShowType), "1");

    click(p.panel.Panel17());
    EXPECT_EQ(p.panel.Panel17()->caption(), "Hide");
    EXPECT_TRUE(row<CanvasImage>(row::Im, 1)->isHidden());
    EXPECT_EQ(file.getMain(layout::ShowSize), "1");

    // The unit button's save writes the whole set of values and not just the unit, so both pending
    // switches reach the file.
    click(p.panel.Panel15()); // any saving action takes them along
    EXPECT_EQ(file.getMain(layout::ShowType), "0");
    EXPECT_EQ(file.getMain(layout::ShowSize), "0");

    // The second click on the same button turns the icons on again, with caption, colour and rows
    // following.
    click(p.panel.Panel16());
    EXPECT_EQ(p.panel.Panel16()->caption(), "Show");
    EXPECT_EQ(p.panel.Panel16()->color(), clBlue);
    EXPECT_FALSE(row<CanvasImage>(row::ImType, 1)->isHidden());
}

TEST_F(SetupActionsTest, LegendSwapSavesAndLeavesTheBarsAlone) {
    // The swap concerns the legend alone, so the bar must come out identical even though the
    // passes run.
    const QImage original = bar(1);
    click(p.panel.Panel12());
    EXPECT_TRUE(p.model.settings.BarDirection);
    EXPECT_TRUE(p.panel.legendReversed());
    EXPECT_EQ(p.panel.Panel13()->x(), 0);
    // QRect::right() is x + width - 1, hence the - 1: the panel ends flush with its parent's edge.
    EXPECT_EQ(p.panel.Panel12()->geometry().right(), p.panel.Panel14()->width() - 1);
    EXPECT_EQ(file.getMain(layout::Direction), "1");
    EXPECT_EQ(takePasses(), "LSL");
    EXPECT_EQ(bar(1), original);

    // The lime captions swap it back; they carry no drag.
    for (FrameworkLabel *lime : {p.panel.texts().Label157, p.panel.texts().Label158}) {
        // Compared with the value just before the click, as the two captions swap in turn: true to
        // false, then false to true. The click on Panel13 after the loop brings it back to false.
        const bool before = p.model.settings.BarDirection;
        click(lime);
        EXPECT_NE(p.model.settings.BarDirection, before);
    }
    click(p.panel.Panel13());
    EXPECT_FALSE(p.model.settings.BarDirection);
    EXPECT_FALSE(p.panel.legendReversed());
    EXPECT_EQ(file.getMain(layout::Direction), "0");
}

TEST_F(SetupActionsTest, PeriodAppliesOnEnterAndIsSaved) {
    type("30", true);
    EXPECT_TRUE(p.timer1.isActive());
    EXPECT_EQ(p.timer1.interval(), 30000);
    EXPECT_EQ(file.getMain(layout::UpdateTime), "30");
    // The period changes the timer and the file but nothing the rows show.
    EXPECT_EQ(takePasses(), "") << "no refresh of its own";

    // Letters only: nothing changes, nothing is saved.
    const QByteArray stored = file.bytes();
    // No character of "abc" is kept, which counts as no entry at all: it is ignored without a
    // message, unlike the refused texts in the next test.
    type("abc", true);
    EXPECT_EQ(p.timer1.interval(), 30000);
    EXPECT_EQ(file.bytes(), stored);
    EXPECT_TRUE(p.dialogs.errors.isEmpty());

    // "0" stops the periodic refresh; it is what the user asked for.
    type("0", true);
    EXPECT_FALSE(p.timer1.isActive());
    EXPECT_EQ(file.getMain(layout::UpdateTime), "0");
}

// A text whose kept characters are no whole number: the user is told, the refresh goes on
// at the old period, nothing is saved.
TEST_F(SetupActionsTest, PeriodThatIsNoWholeNumberIsRefusedAndTheRefreshGoesOn) {
    // Each fails for its own reason. "1.5", "-" and "3-" are no whole numbers, "-3" is one but
    // negative, and 99999999 seconds would be 99999999000 ms, far beyond the 2147483647 a 32-bit
    // interval can hold.
    for (const char *typed : {"1.5", "-", "-3", "3-", "99999999"}) {
        // Cleared for each text, so the count of one below belongs to this text alone.
        p.dialogs.errors.clear();
        const QByteArray stored = file.bytes();
        type(QString::fromLatin1(typed), true);
        EXPECT_TRUE(p.timer1.isActive()) << typed;
        EXPECT_EQ(p.timer1.interval(), 10000) << typed;
        EXPECT_EQ(file.bytes(), stored) << typed;
        ASSERT_EQ(p.dialogs.errors.size(), 1) << typed;
        // The message names the period that stays in force, which is the 10 seconds from the load.
        EXPECT_TRUE(p.dialogs.errors[0].contains(QStringLiteral("every 10 seconds")))
            << p.dialogs.errors[0].toStdString();
        EXPECT_EQ(p.panel.Edit1()->text(), typed) << "the box keeps what was typed";
    }
}

TEST_F(SetupActionsTest, PeriodTypedWithoutEnterIsSavedByTheNextFullSaveAndUsedNextStart) {
    type("30", false);
    EXPECT_EQ(p.timer1.interval(), 10000);
    // The "10" comes from the setup's full save; typing has not touched the file.
    EXPECT_EQ(file.getMain(layout::UpdateTime), "10");
    p.store.regist(); // "hide setup >>>" or Exit
    EXPECT_EQ(file.getMain(layout::UpdateTime), "30");
    EXPECT_EQ(p.timer1.interval(), 10000) << "this run keeps its period";

    // Built while the first program is still alive. It reads the same file, as the StoreFile's
    // path is still set.
    Program next;
    next.store.LoadSettings();
    EXPECT_EQ(next.panel.Edit1()->text(), "30");
    EXPECT_EQ(next.timer1.interval(), 30000);
}

TEST_F(SetupActionsTest, ClockShowsDateAndTimeWithTheirCopies) {
    const SetupTexts &t = p.panel.texts();
    EXPECT_TRUE(actions->timer6().isActive());
    // Two ticks a second keep the shown time at most about half a second behind.
    EXPECT_EQ(actions->timer6().interval(), 500);
    EXPECT_EQ(actions->timer6().timerType(), Qt::PreciseTimer);
    // Called directly, so the test need not wait for a tick.
    actions->Timer6Timer();
    EXPECT_EQ(t.Label123.front->text(),
              QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
    // The exact time cannot be compared without a race, so it is enough that the design-time text
    // is gone.
    EXPECT_NE(t.Label127.front->text(), "00:00:00");
    EXPECT_EQ(t.Label123.shadow->text(), t.Label123.front->text());
    EXPECT_EQ(t.Label127.shadow->text(), t.Label127.front->text());
    EXPECT_EQ(t.Label123.shadow->objectName(), "Label124");
    EXPECT_EQ(t.Label127.shadow->objectName(), "Label128");
}

// The clock ticks only while the panel is shown, and is current the moment it shows: also
// when the whole window comes back from the tray with the panel open.
TEST_F(SetupActionsTest, ClockIsCurrentAtOnceWhenShownAndStillWhileHidden) {
    const SetupTexts &t = p.panel.texts();
    // Puts texts in place that a tick would overwrite, so any write by the clock can be seen.
    auto setDesignTexts = [&] {
        t.Label123.setText(QStringLiteral("01.01.1900"));
        t.Label127.setText(QStringLiteral("00:00:00"));
    };
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // Hiding the window hides the panel without a hide() on the panel itself, so the clock must
    // follow real visibility in both cases.
    const struct {
        const char *what;
        std::function<void()> hide, show;
    } cases[] = {
        {"the panel", [&] { p.panel.Panel5()->hide(); }, [&] { p.panel.Panel5()->show(); }},
        {"the window", [&] { p.window.hide(); }, [&] { p.window.show(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.hide();
        EXPECT_FALSE(actions->timer6().isActive()) << "a hidden panel's clock ticks";
        setDesignTexts();
        // Longer than the 500 ms interval, so a timer left running would have ticked at least
        // once.
        QTest::qWait(700);
        EXPECT_EQ(t.Label127.front->text(), "00:00:00") << "written while hidden";
        c.show();
        EXPECT_TRUE(actions->timer6().isActive());
        // No events are processed between show() and this check, so the text must have been
        // written on showing and not by a later tick.
        EXPECT_EQ(t.Label123.front->text(), today) << "not at once on showing";
        EXPECT_NE(t.Label127.front->text(), "00:00:00") << "not at once on showing";
        EXPECT_EQ(t.Label127.shadow->text(), t.Label127.front->text());
        // And it goes on while shown.
        t.Label127.setText(QStringLiteral("00:00:00"));
        // Two seconds leave room for several ticks, and the wait ends at the first one that
        // writes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.Label127.front->text() != "00:00:00"; }, 2000));
    }
}

// The focused widget after each Tab from the period box, by name, up to "hide setup >>>".
QStringList tabWalk(QWidget *window, QWidget *from) {
    // The starting widget is not in the result, only those reached from it.
    QStringList names;
    from->setFocus(Qt::TabFocusReason);
    // The bound ends the walk if the tab order loops without reaching SpeedButton2; the expected
    // walk takes 16 steps.
    for (int i = 0; i < 30 && QApplication::focusWidget(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        // Also stops when the focus lands outside the window or on the window itself.
        if (!now || !window->isAncestorOf(now))
            break;
        // Added before the check for the last button, so its name closes the list.
        names << now->objectName();
        if (now->objectName() == QStringLiteral("SpeedButton2"))
            break;
    }
    return names;
}

TEST_F(SetupActionsTest, TabReachesEveryControlInReadingOrderAndTheLegendAsItShows) {
    // QApplication::focusWidget() is null while no window of the program is active, and the walk
    // would then come back empty.
    p.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    const QStringList reading = {"Label131", "Panel8",  "Label133",      "Panel9",
                                 "Label135", "Panel10", "BorderCaption", "Panel11",
                                 "Label18",  "Panel20", "Panel12",       "Panel13",
                                 "Panel15",  "Panel16", "Panel17",       "SpeedButton2"};
    EXPECT_EQ(tabWalk(&p.window, p.panel.Edit1()), reading);
    // Called directly rather than clicked, as only the swap matters here.
    actions->Panel12Click(); // "used space" now at the left
    QStringList swapped = reading;
    // Entries 10 and 11 are Panel12 and Panel13: the tab order follows the legend's places on the
    // screen, not fixed names.
    swapped.swapItemsAt(10, 11);
    EXPECT_EQ(tabWalk(&p.window, p.panel.Edit1()), swapped);
}

TEST_F(SetupActionsTest, SpaceEnterAndReturnActAsAClick) {
    p.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them separately,
    // so both are tried.
    const struct {
        const char *what;
        QWidget *control;
        Qt::Key key;
        std::function<bool()> acted;
    } cases[] = {
        {"unit", p.panel.Panel15(), Qt::Key_Space,
         [this] { return p.panel.Panel15()->caption() == QStringLiteral("Kbyt"); }},
        {"icons", p.panel.Panel16(), Qt::Key_Return,
         [this] { return p.panel.Panel16()->caption() == QStringLiteral("Hide"); }},
        {"bars", p.panel.Panel17(), Qt::Key_Enter,
         [this] { return p.panel.Panel17()->caption() == QStringLiteral("Hide"); }},
        {"legend", p.panel.Panel13(), Qt::Key_Space, [this] { return p.panel.legendReversed(); }},
        {"swatch", p.panel.Panel9(), Qt::Key_Return,
         [this] { return p.dialogs.presets.size() == 1; }},
        {"caption", p.panel.texts().Label133.front, Qt::Key_Space,
         [this] { return p.panel.Panel9()->color() == clBlue; }},
    };
    // The caption's case waits for blue, which is the default, so Panel9 must start on another
    // colour or that case would count as done before its key.
    p.panel.Panel9()->setColor(rgbColor(1, 2, 3));
    for (const auto &c : cases) {
        c.control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.control->hasFocus()) << c.what;
        // Checked before the key, so that an effect left by an earlier case cannot pass for this
        // one's.
        EXPECT_FALSE(c.acted()) << c.what;
        QTest::keyClick(c.control, c.key);
        EXPECT_TRUE(c.acted()) << c.what;
    }
    // Not every key: a letter does nothing.
    p.panel.Panel15()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.panel.Panel15(), Qt::Key_A);
    // "Kbyt" is what the first case left; had the letter acted as a click, this would be "Mbyt".
    EXPECT_EQ(p.panel.Panel15()->caption(), "Kbyt");
}

TEST_F(SetupActionsTest, EscapeInThePeriodBoxDropsWhatWasTypedSinceItTookTheFocus) {
    // Enter makes "30" the text Escape returns to. Without that, Escape below would bring back the
    // "10" from when the box took the focus.
    type(QStringLiteral("30"), true);
    EXPECT_EQ(p.timer1.interval(), 30000);
    QTest::keyClicks(p.panel.Edit1(), QStringLiteral("5"));
    QTest::keyClick(p.panel.Edit1(), Qt::Key_Escape);
    EXPECT_EQ(p.panel.Edit1()->text(), "30") << "back to what Enter applied";
    // Applying the restored text gives 30 seconds again and not the 305 that was typed.
    QTest::keyClick(p.panel.Edit1(), Qt::Key_Return);
    EXPECT_EQ(p.timer1.interval(), 30000);
    // Leaving the box and coming back starts a new edit.
    p.panel.Panel15()->setFocus();
    // Changed while the focus is elsewhere, so the box must take "45" as its starting text when
    // the focus returns, and not the older "30".
    p.panel.Edit1()->setText(QStringLiteral("45"));
    p.panel.Edit1()->setFocus();
    QTest::keyClicks(p.panel.Edit1(), QStringLiteral("9"));
    QTest::keyClick(p.panel.Edit1(), Qt::Key_Escape);
    EXPECT_EQ(p.panel.Edit1()->text(), "45");
}

// Done without the fixture, whose setup shows the panel.
TEST(SetupClock, APanelNeverShownNeverTicks) {
    StoreFile file;
    Program p;
    // Empty callbacks are enough, as no control is used here and no refresh is asked for.
    SetupActions actions(p.panel, p.model, p.store, p.timer1, p.dialogs, SetupRefresh{});
    p.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
    // Showing the window does not show the panel, which is the state the two checks on the clock
    // depend on.
    EXPECT_FALSE(p.panel.Panel5()->isVisible());
    EXPECT_FALSE(actions.timer6().isActive());
    EXPECT_EQ(p.panel.texts().Label127.front->text(), "00:00:00") << "the design-time text";
    EXPECT_EQ(p.panel.texts().Label123.front->text(), "01.01.1900");
}

} // namespace
} // namespace dravik::test
