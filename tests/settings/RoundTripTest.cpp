// What one run saves, the next run loads unchanged.
#include "tests/settings/SettingsFixture.h"

#include <QLineEdit>

namespace dravik::test {
namespace {

// A text that the store's escaping must carry through: quotes, backslashes, '&', non-ASCII,
// and long.
QString awkwardText(int slot) {
    // The slot number sits right after the shared prefix, so no two slots get the same text and a
    // label loaded into the wrong slot fails the comparison.
    QString s =
        QStringLiteral("\"Mein\" Ordner \\\\srv\\share\\ & Ünïcödé – 日本語\ttab\nline\r ") +
        QString::number(slot);
    // Each round adds four UTF-16 units, so the loop ends between 1000 and 1003 units and the cut
    // below makes it exactly 1000. No character here needs a surrogate pair, so the cut cannot
    // split one.
    while (s.size() < 1000)
        s += QStringLiteral("\\\"&é");
    return s.left(1000);
}

TEST(RoundTrip, EverySettingChangedSavedAndLoadedByAFreshProgram) {
    // Declared ahead of both programs: its constructor points DRAVIK_REGISTRY at the temporary
    // file, and its destructor unsets the variable again.
    StoreFile file;
    {
        // The inner scope destroys this program before the next one is built, so the two share
        // nothing but the file.
        Program p;
        p.store.LoadSettings();
        SettingsModel &s = p.model.settings;
        const auto swatches = p.panel.swatches();
        // Five different colours, so two swatches swapped on the way to the file or back would
        // show. The loop below is bounded by the swatches, so this array needs an entry for each
        // of them.
        const TColor colors[] = {rgbColor(1, 2, 3), rgbColor(10, 20, 30), rgbColor(200, 100, 0),
                                 rgbColor(0, 0, 1), rgbColor(255, 255, 254)};
        for (std::size_t i = 0; i < swatches.size(); ++i)
            swatches[i]->setColor(colors[i]);
        // Model and panel are changed together here, as the two are separate holders and neither
        // call is assumed to update the other.
        s.SizeUnit = 4;
        p.panel.setUnit(4);
        s.ShowTypeIcon = false;
        p.panel.setShowTypeIcon(false);
        s.ShowBar = false;
        p.panel.setShowBar(false);
        s.LabelMode = 3;
        p.panel.setLabelMode(3);
        s.BarDirection = true;
        p.panel.setBarDirection(true);
        p.panel.Edit1()->setText(QStringLiteral("42"));
        // A new FakeWindow starts blended, so the second program can only end up unblended if its
        // load says so.
        p.transparency.N0trans1Click();
        for (int slot = 1; slot <= DriveSlotCount; ++slot)
            p.model.label(slot) = awkwardText(slot);
        p.store.regist();
        ASSERT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    }
    Program q;
    q.store.LoadSettings();
    ASSERT_TRUE(q.dialogs.errors.isEmpty()) << q.dialogs.errors.join('\n').toStdString();
    const SettingsModel &s = q.model.settings;
    EXPECT_EQ(s.FreeColor, rgbColor(1, 2, 3));
    EXPECT_EQ(s.UsedColor, rgbColor(10, 20, 30));
    EXPECT_EQ(s.DigitsColor, rgbColor(200, 100, 0));
    EXPECT_EQ(s.BorderColor, rgbColor(0, 0, 1));
    EXPECT_EQ(s.LabelColor, rgbColor(255, 255, 254));
    // Only the swatches were coloured above. The legend panels have to get the free and used
    // colours from the load.
    EXPECT_EQ(q.panel.Panel12()->color(), rgbColor(1, 2, 3));
    EXPECT_EQ(q.panel.Panel13()->color(), rgbColor(10, 20, 30));
    EXPECT_EQ(s.SizeUnit, 4);
    EXPECT_EQ(q.panel.Panel15()->caption(), "Gbyt");
    EXPECT_FALSE(s.ShowTypeIcon);
    EXPECT_EQ(q.panel.Panel16()->caption(), "Hide");
    EXPECT_FALSE(s.ShowBar);
    EXPECT_EQ(q.panel.Panel17()->caption(), "Hide");
    EXPECT_EQ(s.LabelMode, 3);
    EXPECT_EQ(q.panel.Panel20()->caption(), "");
    EXPECT_TRUE(s.BarDirection);
    EXPECT_TRUE(q.panel.legendReversed());
    EXPECT_EQ(q.panel.Edit1()->text(), "42");
    EXPECT_EQ(q.timer1.interval(), 42000);
    // Exactly one entry: the load sets the window once, and does not pass through "50%" on the
    // way.
    EXPECT_EQ(q.transparency.calls, QStringList{"0%"});
    EXPECT_FALSE(q.transparency.blended);
    for (int slot = 1; slot <= DriveSlotCount; ++slot)
        EXPECT_EQ(q.model.label(slot), awkwardText(slot)) << slot;
}

TEST(RoundTrip, LinkPathsAndASingleLabelSurvive) {
    StoreFile file;
    const QString path = awkwardText(7);
    const std::string key = layout::driveKey(5); // G
    file.put(key, "Link1", path.toStdString());
    file.put(key, "Link2", "/home/me/Übersicht & \"Co\"");
    Program p;
    p.store.LoadSettings();
    // The model holds link paths as UTF-8 bytes, so the expected texts are converted before the
    // comparison.
    ASSERT_EQ(p.model.links(5),
              (FolderLinks{path.toUtf8(), QStringLiteral("/home/me/Übersicht & \"Co\"").toUtf8()}));

    // A label edit writes only that drive's label; the links stay.
    p.store.SaveLinks(5, awkwardText(5));
    ASSERT_TRUE(p.dialogs.errors.isEmpty());
    Program q;
    q.store.LoadSettings();
    EXPECT_EQ(q.model.label(5), awkwardText(5));
    // The first program read its links before the label was saved, so equality here means the save
    // left both paths untouched in the file.
    EXPECT_EQ(q.model.links(5), p.model.links(5));
    EXPECT_TRUE(q.model.label(4).isEmpty());
}

TEST(RoundTrip, LegendDirectionFollowsEachSave) {
    StoreFile file;
    // All rounds share one file, so the second must overwrite a stored "1" and the third a stored
    // "0".
    for (bool on : {true, false, true}) {
        {
            Program p;
            p.store.LoadSettings();
            p.model.settings.BarDirection = on;
            p.panel.setBarDirection(on);
            p.store.regist();
        }
        EXPECT_EQ(file.getMain("Direction"), on ? "1" : "0");
        Program q;
        q.store.LoadSettings();
        EXPECT_EQ(q.model.settings.BarDirection, on);
        EXPECT_EQ(q.panel.legendReversed(), on);
    }
}

TEST(RoundTrip, UnconfirmedPeriodIsStoredAsTypedAndUsedNextStart) {
    StoreFile file;
    {
        Program p;
        p.store.LoadSettings();
        // The save keeps the text as it is, and the filtering is left to the next load: "12x" is
        // stored, then shown as "12" and run as 12000 ms.
        p.panel.Edit1()->setText(QStringLiteral("12x"));
        p.store.regist();
        // Typing alone does not change the running period.
        EXPECT_EQ(p.timer1.interval(), 10000);
    }
    EXPECT_EQ(file.getMain("UpdateTime"), "12x");
    Program q;
    q.store.LoadSettings();
    EXPECT_EQ(q.panel.Edit1()->text(), "12");
    EXPECT_EQ(q.timer1.interval(), 12000);
    EXPECT_TRUE(q.timer1.isActive());
}

TEST(RoundTrip, PeriodZeroKeepsTheTimerStoppedAcrossStarts) {
    StoreFile file;
    {
        Program p;
        p.store.LoadSettings();
        p.panel.Edit1()->setText(QStringLiteral("0"));
        p.store.regist();
    }
    Program q;
    q.store.LoadSettings();
    // Program starts its timer at 7000 ms, so a stopped timer means the load acted on the stored
    // "0" and did not fall back to 10 seconds.
    EXPECT_FALSE(q.timer1.isActive());
    EXPECT_EQ(q.timer1.interval(), 0);
}

} // namespace
} // namespace dravik::test
