// The main window as the program builds it: start-up from the store, the refresh cycle and
// Exit, on real widgets with a volume double and the real store on a temporary file.
#include "app/Unit1.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"
#include "settings/SetupPanel.h"
#include "tests/support/FakeVolumes.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/SettledSaves.h"
#include "window/MainMenu.h"
#include "window/Transparency.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace dravik {
namespace {

// Drives a complete TForm1 from two inputs, the text of the store file and the fake volumes, and
// checks what comes out in labels, timer, opacity, accessibility objects and the saved file.
// Stored values take effect while the window is made, so writeStore() has to come before start().
// Tests then call show(), FormActivate(), Timer1Timer() or Exit1Click() directly, and so need no
// running event loop or real waiting. The count of scans in the fake volumes tells whether a
// refresh ran.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        storePath = dir.filePath("registry.reg");
        qputenv("DRAVIK_REGISTRY", storePath.toUtf8());
    }

    // After the saves of a window made before have landed, or one could overwrite it.
    void writeStore(const QString &mainValues) {
        test::settleSaves();
        QFile f(storePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Replaces the whole file: mainValues holds complete "name"="value" lines joined by line
        // breaks, and they all land under the main key.
        f.write(("Windows Registry Editor Version 5.00\n\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\n" +
                 mainValues + "\n")
                    .toUtf8());
    }

    // Present drives are C: and E:, with D: left out on purpose so that tests meet a gap between
    // rows. The pointers fake and recorded look into objects the window owns, and must not be used
    // once it is destroyed.
    std::unique_ptr<TForm1> start() {
        test::settleSaves();
        auto volumes = std::make_unique<testing::FakeVolumes>();
        volumes->drives['C'] = testing::FakeDrive{};
        volumes->drives['E'].space = volumes::FreeSpace{2048, 8192};
        fake = volumes.get();
        auto dialogs = std::make_unique<test::RecordingDialogs>();
        recorded = dialogs.get();
        TForm1Services services{std::move(volumes), std::move(dialogs), nullptr};
        return std::make_unique<TForm1>(std::move(services));
    }

    // The marker separates a label that does not exist from one that is empty, which is the
    // expected text for an absent drive.
    static QString text(TForm1 &form, const char *prefix, int slot) {
        auto *label = form.findChild<FrameworkLabel *>(rowName(prefix, slot));
        return label ? label->text() : QStringLiteral("<missing>");
    }

    QTemporaryDir dir;
    QString storePath;
    testing::FakeVolumes *fake = nullptr;
    test::RecordingDialogs *recorded = nullptr;
};

TEST_F(MainWindowTest, StartsOnDefaultsAndShowsThePresentDrives) {
    auto form = start();
    EXPECT_EQ(form->size(), QSize(422, 354));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_NEAR(form->windowOpacity(), 150.0 / 255.0, 0.01);
    EXPECT_TRUE(form->model().OnDesktop);
    EXPECT_TRUE(form->timer1().isActive());
    EXPECT_EQ(form->timer1().interval(), 10000);
    EXPECT_TRUE(recorded->errors.isEmpty());
    EXPECT_TRUE(QFile::exists(storePath)) << "the keys are created at start-up";

    // Counted just before showing, so scans made during construction do not matter. The check is a
    // lower bound because activation may add another refresh.
    const auto scansBefore = fake->scans.size();
    form->show();
    EXPECT_GE(fake->scans.size(), scansBefore + 1) << "showing runs a refresh at once";
    // Slots count from C: as 1, so D: is 2, E: is 3 and Z: is 24, whether or not the drive is
    // present.
    EXPECT_EQ(text(*form, "LSize_", 1), "1,000");
    EXPECT_EQ(text(*form, "LSize_", 3), "2,048");
    EXPECT_EQ(text(*form, "LSize_", 2), "") << "D: is absent";
    EXPECT_EQ(text(*form, "LSizeByte_", 1), "b");
    EXPECT_EQ(text(*form, "NameDisk_", 24), "Z:");
}

// The window as screen readers and the keyboard meet it: one object per present drive, told
// apart from the window's other parts however early the window was first asked about, and the
// main menu and the rows within reach of the keys.
TEST_F(MainWindowTest, TheKeyboardAndScreenReadersReachTheRows) {
    auto form = start();
    form->show();
    form->activateWindow();
    // Key handling and the focus widget checked below depend on the window being active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(window, nullptr);
    QStringList rows, letters;
    for (int i = 0; i < window->childCount(); ++i) {
        const QString name = window->child(i)->text(QAccessible::Name);
        if (window->child(i)->role() == QAccessible::ListItem)
            rows << name;
        // Catches a bare drive letter such as "C:" exposed as an object of its own beside the row
        // that already speaks it.
        if (name.size() == 2 && name.endsWith(QLatin1Char(':')))
            letters << name;
    }
    // Both drives come to 75 %: (4,000 - 1,000) / 4,000 and (8,192 - 2,048) / 8,192.
    EXPECT_EQ(rows, (QStringList{"C: DATA, 1,000 bytes free of 4,000 bytes, 75 % used",
                                 "E: DATA, 2,048 bytes free of 8,192 bytes, 75 % used"}));
    EXPECT_TRUE(letters.isEmpty()) << letters.join(' ').toStdString();

    QTest::keyClick(form.get(), Qt::Key_Menu);
    EXPECT_EQ(QApplication::activePopupWidget(), form->mainMenu().PopupMenu1());
    // Closed before the next key is tried, or the second check would pass on the menu still open
    // from the first.
    QTest::keyClick(form->mainMenu().PopupMenu1(), Qt::Key_Escape);
    // From a panel's button too: it passes the menu keys on to the window.
    QWidget *hideSetup = form->findChild<QWidget *>(QStringLiteral("SpeedButton2"));
    ASSERT_NE(hideSetup, nullptr);
    hideSetup->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(hideSetup->hasFocus());
    QTest::keyClick(hideSetup, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), form->mainMenu().PopupMenu1());
    QTest::keyClick(form->mainMenu().PopupMenu1(), Qt::Key_Escape);
    // Takes the focus back from the button, so the arrow keys start from the window itself. Two
    // presses end on E:, the second present row, with absent D: passed over.
    form->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form.get(), Qt::Key_Down);
    QTest::keyClick(form.get(), Qt::Key_Down);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(QApplication::focusWidget())
                  ->text(QAccessible::Name)
                  .left(3),
              "E: ");
}

// The period is stored in seconds and the timer runs in milliseconds, so "3" gives 3000. Zero
// leaves the timer stopped, and "15 x" counts as 15 with the trailing text ignored. The first case
// stores no transparency and so gets the blended default.
TEST_F(MainWindowTest, StoredPeriodAndTransparencyTakeEffect) {
    const struct {
        const char *values;
        bool timerActive;
        int interval;
        double opacity;
    } cases[] = {
        {"\"UpdateTime\"=\"0\"", false, 0, 150.0 / 255.0},
        {"\"UpdateTime\"=\"3\"\n\"Trans\"=\"0\"", true, 3000, 1.0},
        {"\"UpdateTime\"=\"15 x\"\n\"Trans\"=\"1\"", true, 15000, 150.0 / 255.0},
    };
    for (const auto &c : cases) {
        writeStore(QString::fromUtf8(c.values));
        auto form = start();
        EXPECT_EQ(form->timer1().isActive(), c.timerActive) << c.values;
        // A stopped timer's interval is of no interest, so the 0 in the first case is never
        // compared.
        if (c.timerActive) {
            EXPECT_EQ(form->timer1().interval(), c.interval) << c.values;
        }
        EXPECT_NEAR(form->windowOpacity(), c.opacity, 0.01) << c.values;
    }
}

// The expected x is the work area's right edge less the window's width of 422: an area 800 wide
// starting at 0 would give 378.
TEST_F(MainWindowTest, ActivationPlacesAtTheWorkAreasTopRightAndTakesTheSwatchColours) {
    auto form = start();
    form->show();
    auto *swatch = form->findChild<Panel *>("Panel8");
    ASSERT_NE(swatch, nullptr);
    swatch->setColor(clRed);
    // Moved away first, so that only the call to FormActivate() can account for the corner
    // position.
    form->move(10, 10);
    form->FormActivate();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(form->pos(), QPoint(area.x() + area.width() - 422, area.y()));
    EXPECT_EQ(form->model().settings.FreeColor, clRed);
}

TEST_F(MainWindowTest, HiddenToTheTrayTheTimerDoesNotScan) {
    auto form = start();
    form->show();
    form->hide();
    EXPECT_FALSE(form->model().OnDesktop);
    // Taken after hiding, so that the timer call alone is measured.
    const auto scans = fake->scans.size();
    form->Timer1Timer();
    EXPECT_EQ(fake->scans.size(), scans);
    form->show(); // showing refreshes at once (activation may add a second, nested refresh)
    EXPECT_TRUE(form->model().OnDesktop);
    EXPECT_GE(fake->scans.size(), scans + 1);
}

TEST_F(MainWindowTest, ExitSavesEverySetting) {
    {
        auto form = start();
        form->show();
        form->model().settings.SizeUnit = 3; // as if the unit button had been clicked
        form->mainMenu().Exit1Click();
    }
    QFile f(storePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(saved.contains("\"TypeFormat\"=\"3\"")) << saved.toStdString();
    // Untouched by the test: 10 is the default period, matching the 10000 ms timer. It shows that
    // Exit writes unchanged settings too.
    EXPECT_TRUE(saved.contains("\"UpdateTime\"=\"10\"")) << saved.toStdString();
    // Z: is not among the fake drives, so a drive's key is stored even when the drive is absent.
    EXPECT_TRUE(saved.contains("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik\\Z]"));
}

} // namespace
} // namespace dravik

int main(int argc, char **argv) {
    // Has to precede the QApplication, which picks its platform plugin while being constructed;
    // offscreen lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a living application object, so it is made before any test runs and outlasts
    // them all.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
