// The main window's side of the settings: it holds the transparency, takes the colours from
// the swatches when it becomes active, and starts even where it cannot save.
#include "app/Unit1.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Panel.h"
#include "settings/RegistryLayout.h"
#include "settings/SettingsStore.h"
#include "tests/support/FakeVolumes.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/SettledSaves.h"
#include "window/MainMenu.h"
#include "window/Transparency.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dravik {
namespace {

// Each test builds a whole TForm1 over fake volumes and recording dialogs, with the store
// redirected to a file in a temporary directory through DRAVIK_REGISTRY. The variable has to name
// the wanted file before start() makes the window, so a test that needs another path calls
// useStore() first. Results are read from the model, the widgets and the recorded errors, or from
// the store itself through stored(). Both start() and stored() settle pending saves first, so that
// neither meets a half-finished write of an earlier window.
class MainWindowSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        useStore(dir.filePath("registry.reg"));
    }
    void TearDown() override { qunsetenv("DRAVIK_REGISTRY"); }

    // Changes the member and the variable together, so that stored() reads the same file the
    // window was pointed at.
    void useStore(const QString &path) {
        storePath = path;
        qputenv("DRAVIK_REGISTRY", storePath.toUtf8());
    }

    // The window takes ownership of the dialogs, and recorded only borrows them: it is valid while
    // that window lives, and the next start() points it at the new window's dialogs.
    std::unique_ptr<TForm1> start() {
        test::settleSaves();
        auto volumes = std::make_unique<testing::FakeVolumes>();
        volumes->drives['C'] = testing::FakeDrive{};
        auto dialogs = std::make_unique<test::RecordingDialogs>();
        recorded = dialogs.get();
        return std::make_unique<TForm1>(
            TForm1Services{std::move(volumes), std::move(dialogs), nullptr});
    }

    std::string stored(const char *name) const {
        test::settleSaves();
        registry::Registry reg(storePath.toStdString());
        // The marker keeps a store without the main key apart from a value that is present but
        // different.
        if (!reg.openKey(layout::MainKey, false))
            return "<no key>";
        return reg.readString(name);
    }

    QTemporaryDir dir;
    QString storePath;
    test::RecordingDialogs *recorded = nullptr;
};

TEST_F(MainWindowSettings, ActivationCopiesEachSwatchIntoItsOwnColour) {
    auto form = start();
    form->show();
    const struct {
        const char *swatch;
        TColor colour;
        TColor SettingsModel::*copy;
    } swatches[] = {
        {"Panel8", rgbColor(1, 0, 0), &SettingsModel::FreeColor},
        {"Panel9", rgbColor(2, 0, 0), &SettingsModel::UsedColor},
        {"Panel10", rgbColor(3, 0, 0), &SettingsModel::DigitsColor},
        {"Panel11", rgbColor(4, 0, 0), &SettingsModel::BorderColor},
        {"Panel20", rgbColor(5, 0, 0), &SettingsModel::LabelColor},
    };
    // Five different reds, set after showing, so a swatch copied into the wrong field gives a
    // wrong number and not a chance match.
    for (const auto &s : swatches) {
        auto *panel = form->findChild<Panel *>(QString::fromLatin1(s.swatch));
        ASSERT_NE(panel, nullptr) << s.swatch;
        panel->setColor(s.colour);
    }
    // Raised beforehand, so that the checks below prove activation lowers them.
    form->windowState().AboutOpen = true;
    form->windowState().SetupOpen = true;
    form->FormActivate();
    for (const auto &s : swatches)
        EXPECT_EQ(form->model().settings.*s.copy, s.colour) << s.swatch;
    EXPECT_FALSE(form->windowState().AboutOpen);
    EXPECT_FALSE(form->windowState().SetupOpen);
}

// The window is the transparency's holder: what it shows is what the save stores, and the
// next start shows it again.
TEST_F(MainWindowSettings, TransparencyIsHeldByTheWindowAcrossSaves) {
    // A fresh store starts blended, so the first step is already a real change; the last one
    // proves blending can be switched off again after a save. Blended opacity is 150 / 255, about
    // 0.59.
    const struct {
        bool blended;
        const char *stored;
        double opacity;
    } steps[] = {{false, "0", 1.0}, {true, "1", 150.0 / 255.0}, {false, "0", 1.0}};
    for (const auto &step : steps) {
        {
            auto form = start();
            if (step.blended)
                form->transparency().N50trans1Click();
            else
                form->transparency().N0trans1Click();
            EXPECT_EQ(form->transparency().isAlphaBlended(), step.blended);
            EXPECT_NEAR(form->windowOpacity(), step.opacity, 0.01);
            form->mainMenu().Exit1Click();
        }
        EXPECT_EQ(stored(layout::Trans), step.stored);
        // Made only after the first window is gone, so its state can come only from the store.
        auto again = start();
        EXPECT_EQ(again->transparency().isAlphaBlended(), step.blended);
        EXPECT_NEAR(again->windowOpacity(), step.opacity, 0.01);
        EXPECT_TRUE(recorded->errors.isEmpty()) << recorded->errors.join('\n').toStdString();
    }
}

// Nowhere to write the store: the window still starts on the defaults with its rows, says
// once where saving failed, and Exit neither writes nor asks again.
TEST_F(MainWindowSettings, StartsWithoutWriteAccessAndSavesNothing) {
    // A plain file standing where a directory is needed makes the path impossible to create,
    // whatever rights the user running the test has.
    const QString blocker = dir.filePath("not-a-directory");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a file where the store's directory would be");
    }
    useStore(blocker + "/registry.reg");

    auto form = start();
    test::settleSaves();
    ASSERT_EQ(recorded->errors.size(), 1);
    EXPECT_TRUE(recorded->errors[0].contains(storePath)) << recorded->errors[0].toStdString();
    EXPECT_FALSE(form->settings().canSave());
    EXPECT_TRUE(form->model().OnDesktop);
    EXPECT_EQ(form->timer1().interval(), 10000);
    EXPECT_TRUE(form->timer1().isActive());
    EXPECT_NEAR(form->windowOpacity(), 150.0 / 255.0, 0.01);
    form->show();
    auto *size = form->findChild<FrameworkLabel *>(rowName("LSize_", 1));
    ASSERT_NE(size, nullptr) << "the drive rows are built";
    EXPECT_EQ(size->text(), "1,000");

    form->mainMenu().Exit1Click();
    // Still the one error from start-up: Exit has added none.
    EXPECT_EQ(recorded->errors.size(), 1);
    EXPECT_FALSE(QFile::exists(storePath));
}

} // namespace
} // namespace dravik
