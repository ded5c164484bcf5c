// The load on a first start and on the stored texts that the load must read in its own way.
#include "tests/settings/SettingsFixture.h"

#include "platform/widgets/Colors.h"

#include <QLineEdit>

#include <functional>

namespace dravik::test {
namespace {

// Loads a Program from an empty store or from one chosen text and checks that the model, the panel
// controls, the timer and the transparency agree on the result. The first start tests cover the
// created keys, the defaults and the exact text a save writes. A table then stores one value per
// case, loads it and runs that case's own check, with small helpers for the unit, period and label
// mode. The last test covers which values of a drive key count as links. In all of them
// settleSaves comes after the load or save and before the results are read.
void expectDefaults(Program &p) {
    const SettingsModel &s = p.model.settings;
    EXPECT_EQ(p.panel.Panel8()->color(), clFuchsia);
    EXPECT_EQ(p.panel.Panel9()->color(), clBlue);
    EXPECT_EQ(p.panel.Panel10()->color(), clYellow);
    EXPECT_EQ(p.panel.Panel11()->color(), clAqua);
    EXPECT_EQ(p.panel.Panel20()->color(), clLime);
    EXPECT_EQ(s.FreeColor, clFuchsia);
    EXPECT_EQ(s.UsedColor, clBlue);
    EXPECT_EQ(s.DigitsColor, clYellow);
    EXPECT_EQ(s.BorderColor, clAqua);
    EXPECT_EQ(s.LabelColor, clLime);
    EXPECT_EQ(s.SizeUnit, 1);
    EXPECT_EQ(p.panel.Panel15()->caption(), "byte");
    EXPECT_TRUE(s.ShowTypeIcon);
    EXPECT_TRUE(s.ShowBar);
    // These two buttons show the state of the icons and of the bars: "Show" on blue while shown,
    // "Hide" on red while hidden, as the ShowType and ShowSize cases below check.
    for (Panel *button : {p.panel.Panel16(), p.panel.Panel17()}) {
        EXPECT_EQ(button->caption(), "Show");
        EXPECT_EQ(button->color(), clBlue);
    }
    EXPECT_EQ(s.LabelMode, 1);
    EXPECT_EQ(p.panel.Panel20()->caption(), "label");
    EXPECT_EQ(p.panel.Panel20()->alignment(), Panel::Alignment::Right);
    EXPECT_EQ(p.panel.Edit1()->text(), "10");
    EXPECT_TRUE(p.timer1.isActive());
    EXPECT_EQ(p.timer1.interval(), 10000);
    // No Trans value is stored at this point, so blending at 150 is what the program has without
    // one.
    EXPECT_TRUE(p.transparency.blended);
    EXPECT_EQ(p.transparency.alpha, 150);
    EXPECT_FALSE(s.BarDirection);
    EXPECT_FALSE(p.panel.legendReversed());
    // The legend panels repeat the free and used colours, so they have to change together with
    // Panel8 and Panel9.
    EXPECT_EQ(p.panel.Panel12()->color(), clFuchsia);
    EXPECT_EQ(p.panel.Panel13()->color(), clBlue);
}

TEST(FirstStart, CreatesEveryKeyAndLoadsTheDefaults) {
    StoreFile file;
    // Makes sure that the keys found later come from the load and not from a file left behind.
    ASSERT_FALSE(file.exists());
    Program p;
    // Leftovers in memory must not survive the load.
    p.model.links(3) << QByteArray("/stale");
    p.store.LoadSettings();
    test::settleSaves();

    EXPECT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    registry::Registry reg(file.stdPath());
    EXPECT_TRUE(reg.keyExists(layout::MainKey));
    for (int slot = 1; slot <= DriveSlotCount; ++slot)
        EXPECT_TRUE(reg.keyExists(layout::driveKey(slot))) << driveLetter(slot);
    expectDefaults(p);
    // Without a stored Trans the load makes no transparency call at all. The Trans cases below
    // expect exactly one call for a stored " 1" or "1".
    EXPECT_TRUE(p.transparency.calls.isEmpty());
    for (int slot = 1; slot <= DriveSlotCount; ++slot) {
        EXPECT_TRUE(p.model.label(slot).isEmpty());
        // For slot 3 this also shows that the stale link put in before the load is gone.
        EXPECT_TRUE(p.model.links(slot).isEmpty());
    }
}

TEST(FirstStart, SaveWritesTheRegistryLayoutAsText) {
    StoreFile file;
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    // One label differs from the empty ones, so a label written under the wrong drive would be
    // noticed.
    p.model.label(2) = QStringLiteral("Backup");
    p.store.regist();
    test::settleSaves();
    ASSERT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();

    const QString text = file.text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00")))
        << text.toStdString();
    const QString main =
        QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]");
    EXPECT_TRUE(text.contains(main));
    // Colours are saved as decimal numbers with red in the lowest byte: clBlue is 0xFF0000, so
    // 16711680, and clYellow is 0x00FFFF, so 65535.
    for (const char *line :
         {"\"Color1\"=\"16711935\"", "\"Color2\"=\"16711680\"", "\"Color3\"=\"65535\"",
          "\"Color4\"=\"16776960\"", "\"Color5\"=\"65280\"", "\"LabelType\"=\"1\"",
          "\"TypeFormat\"=\"1\"", "\"ShowType\"=\"1\"", "\"ShowSize\"=\"1\"",
          "\"UpdateTime\"=\"10\"", "\"Trans\"=\"1\"", "\"Direction\"=\"0\""})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    // The twelve values sit in the main key's section, in the order the save writes them.
    const qsizetype mainAt = text.indexOf(main);
    // Each name has to be found after the one before it, starting from the section's own heading.
    qsizetype last = mainAt;
    for (const char *name :
         {"Color1", "Color2", "Color3", "Color4", "Color5", "LabelType", "TypeFormat", "ShowType",
          "ShowSize", "UpdateTime", "Trans", "Direction"}) {
        const qsizetype at =
            text.indexOf(QStringLiteral("\"%1\"=").arg(QLatin1String(name)), mainAt);
        // A missing name gives -1 and fails here too, so this checks presence as well as order.
        EXPECT_GT(at, last) << name;
        last = at;
    }
    for (int slot = 1; slot <= DriveSlotCount; ++slot) {
        // Drops the closing bracket of the main section and adds the drive letter, so slot 2 ends
        // in \D].
        const QString section =
            main.chopped(1) + QStringLiteral("\\%1]").arg(QLatin1Char(driveLetter(slot)));
        const qsizetype at = text.indexOf(section);
        ASSERT_GE(at, 0) << section.toStdString();
        // The next bracket ends this section. Without that limit, a label from a later drive could
        // satisfy the check. The last section has no bracket after it, so -1 takes the text to its
        // end.
        const qsizetype next = text.indexOf(QLatin1Char('['), at + 1);
        const QString body = text.mid(at, next < 0 ? -1 : next - at);
        const QString label = slot == 2 ? QStringLiteral("Backup") : QString();
        EXPECT_TRUE(body.contains(QStringLiteral("\"Label\"=\"%1\"").arg(label)))
            << body.toStdString();
    }
}

// One stored text and what the load makes of it.
struct StoredCase {
    const char *what;
    // The value's name in the main key; the text below is stored under it exactly as given.
    const char *name;
    const char *stored;
    // Runs after the load has settled and sees the whole Program, so one case can check the model
    // and the controls together.
    std::function<void(Program &)> check;
};

// Prints the case name on a failure, since the function in the struct has no useful text form.
void PrintTo(const StoredCase &c, std::ostream *os) { *os << c.what; }

class StoredValue : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredValue, LoadsAsItShould) {
    const StoredCase &c = GetParam();
    StoreFile file;
    // Only this one value is stored, before the Program exists. The rest of the settings load as
    // on a first start.
    file.putMain(c.name, c.stored);
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    EXPECT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    c.check(p);
}

// Checks the unit in the model and its caption on the panel. Units 1 to 4 read "byte", "Kbyt",
// "Mbyt" and "Gbyt", and a number outside them, such as 0 or 7, gives 1.
void expectUnit(Program &p, int unit, const char *caption) {
    EXPECT_EQ(p.model.settings.SizeUnit, unit);
    EXPECT_EQ(p.panel.Panel15()->caption(), caption);
}

// An interval of 0 has to come with a stopped timer; an active one fails the last check. The upper
// limit follows from milliseconds in an int: 2147483 seconds make 2147483000, which fits below
// 2147483647, while 2147484 seconds would not, so that text gives 10.
void expectPeriod(Program &p, const char *shown, int intervalMs) {
    EXPECT_EQ(p.panel.Edit1()->text(), shown);
    EXPECT_EQ(p.timer1.interval(), intervalMs);
    EXPECT_EQ(p.timer1.isActive(), intervalMs > 0);
}

// Mode 1 aligns the label to the right, mode 2 to the left, and mode 3 has an empty caption in the
// centre. LabelType is read from its first character on: "2x" gives mode 2, but "x2" gives mode 1.
void expectLabelMode(Program &p, int mode, const char *caption, Panel::Alignment alignment) {
    EXPECT_EQ(p.model.settings.LabelMode, mode);
    EXPECT_EQ(p.panel.Panel20()->caption(), caption);
    EXPECT_EQ(p.panel.Panel20()->alignment(), alignment);
}

// Colours, TypeFormat, ShowType, ShowSize and UpdateTime lose stray characters before they are
// converted: " 0x 255 " leaves 0255, so 255. A minus and a decimal point are not dropped. That is
// why -16777208 keeps its sign, and why 1.5 fails and gives the default where 15 would have been
// accepted.
const StoredCase storedCases[] = {
    {"colour with thousands separators", "Color2", "16,711,680",
     [](Program &p) {
         // With the commas dropped the number is 16711680, and it has to reach the colour panel,
         // the model and the legend panel alike.
         EXPECT_EQ(p.panel.Panel9()->color(), 16711680);
         EXPECT_EQ(p.model.settings.UsedColor, 16711680);
         EXPECT_EQ(p.panel.Panel13()->color(), 16711680);
     }},
    // The separated blue above equals Color2's default; on Color1 the filter must show.
    {"free colour with thousands separators", "Color1", "16,711,680",
     [](Program &p) {
         EXPECT_EQ(p.panel.Panel8()->color(), clBlue);
         EXPECT_EQ(p.model.settings.FreeColor, clBlue);
         EXPECT_EQ(p.panel.Panel12()->color(), clBlue);
     }},
    {"border colour among blanks and letters", "Color4", " 0x 255 ",
     [](Program &p) { EXPECT_EQ(p.model.settings.BorderColor, 255); }},
    {"free colour repeated by its legend panel", "Color1", "255",
     [](Program &p) {
         EXPECT_EQ(p.panel.Panel8()->color(), clRed);
         EXPECT_EQ(p.model.settings.FreeColor, clRed);
         EXPECT_EQ(p.panel.Panel12()->color(), clRed);
     }},
    {"negative colour", "Color3", "-16777208",
     [](Program &p) { EXPECT_EQ(p.model.settings.DigitsColor, -16777208); }},
    {"colour with a decimal point takes its default", "Color4", "1.5",
     [](Program &p) { EXPECT_EQ(p.panel.Panel11()->color(), clAqua); }},
    {"colour beyond 32 bits takes its default", "Color5", "99999999999",
     [](Program &p) { EXPECT_EQ(p.model.settings.LabelColor, clLime); }},
    {"colour of a lone minus takes its default", "Color1", "-",
     [](Program &p) { EXPECT_EQ(p.model.settings.FreeColor, clFuchsia); }},
    {"ShowType of a letter and 0 hides the icons", "ShowType", "x0",
     [](Program &p) {
         // The letter is dropped and leaves 0, which hides the icons. The button has to change its
         // caption and its colour along with the model.
         EXPECT_FALSE(p.model.settings.ShowTypeIcon);
         EXPECT_EQ(p.panel.Panel16()->caption(), "Hide");
         EXPECT_EQ(p.panel.Panel16()->color(), clRed);
     }},
    {"ShowType 7 leaves the icons shown", "ShowType", "7",
     [](Program &p) {
         // A number other than 0 does not hide the icons, so 7 acts like 1.
         EXPECT_TRUE(p.model.settings.ShowTypeIcon);
         EXPECT_EQ(p.panel.Panel16()->caption(), "Show");
         EXPECT_EQ(p.panel.Panel16()->color(), clBlue);
     }},
    {"ShowSize 0 hides the bars", "ShowSize", "0",
     [](Program &p) {
         EXPECT_FALSE(p.model.settings.ShowBar);
         // Hiding the bars must not touch the icons, which have a setting of their own.
         EXPECT_TRUE(p.model.settings.ShowTypeIcon);
         EXPECT_EQ(p.panel.Panel17()->caption(), "Hide");
         EXPECT_EQ(p.panel.Panel17()->color(), clRed);
     }},
    {"ShowSize of a letter and 0 hides the bars", "ShowSize", "off: 0",
     [](Program &p) {
         // The letters, the colon and the blank are dropped, leaving 0.
         EXPECT_FALSE(p.model.settings.ShowBar);
         EXPECT_EQ(p.panel.Panel17()->caption(), "Hide");
         EXPECT_EQ(p.panel.Panel17()->color(), clRed);
     }},
    {"LabelType 2 and letters gives mode 2", "LabelType", "2x",
     [](Program &p) { expectLabelMode(p, 2, "label", Panel::Alignment::Left); }},
    {"LabelType 3 gives mode 3", "LabelType", "3",
     [](Program &p) { expectLabelMode(p, 3, "", Panel::Alignment::Center); }},
    {"LabelType 9 gives mode 1", "LabelType", "9",
     [](Program &p) { expectLabelMode(p, 1, "label", Panel::Alignment::Right); }},
    {"LabelType is not filtered", "LabelType", "x2",
     [](Program &p) { expectLabelMode(p, 1, "label", Panel::Alignment::Right); }},
    {"TypeFormat 3", "TypeFormat", "3", [](Program &p) { expectUnit(p, 3, "Mbyt"); }},
    {"TypeFormat filtered", "TypeFormat", "unit 4", [](Program &p) { expectUnit(p, 4, "Gbyt"); }},
    {"TypeFormat out of range", "TypeFormat", "7", [](Program &p) { expectUnit(p, 1, "byte"); }},
    {"TypeFormat 0", "TypeFormat", "0", [](Program &p) { expectUnit(p, 1, "byte"); }},
    {"TypeFormat that does not convert", "TypeFormat", "2.5",
     [](Program &p) { expectUnit(p, 1, "byte"); }},
    {"Trans of a blank and 1 makes the window opaque", "Trans", " 1",
     [](Program &p) {
         // Trans is compared as it stands, so a blank before the 1 already makes it a different
         // text, and the window becomes opaque with alpha 255.
         EXPECT_EQ(p.transparency.calls, QStringList{"0%"});
         EXPECT_EQ(p.transparency.alpha, 255);
     }},
    {"Trans 1 blends at 150", "Trans", "1",
     [](Program &p) {
         // The exact text "1" leads to a single call with 50% and leaves the window blended.
         EXPECT_EQ(p.transparency.calls, QStringList{"50%"});
         EXPECT_TRUE(p.transparency.blended);
     }},
    {"Trans 0 makes the window opaque", "Trans", "0",
     [](Program &p) { EXPECT_FALSE(p.transparency.blended); }},
    {"UpdateTime 15 with a blank and a letter", "UpdateTime", "15 x",
     [](Program &p) { expectPeriod(p, "15", 15000); }},
    {"UpdateTime 0 stops the timer", "UpdateTime", "0",
     [](Program &p) { expectPeriod(p, "0", 0); }},
    {"UpdateTime without a digit falls back to 10", "UpdateTime", "abc",
     [](Program &p) { expectPeriod(p, "10", 10000); }},
    {"UpdateTime with a decimal point falls back to 10", "UpdateTime", "1.5",
     [](Program &p) { expectPeriod(p, "10", 10000); }},
    {"negative UpdateTime falls back to 10", "UpdateTime", "-5",
     [](Program &p) { expectPeriod(p, "10", 10000); }},
    {"UpdateTime too long for a millisecond timer falls back to 10", "UpdateTime", "2147484",
     [](Program &p) { expectPeriod(p, "10", 10000); }},
    {"the longest UpdateTime a timer can take", "UpdateTime", "2147483",
     [](Program &p) { expectPeriod(p, "2147483", 2147483000); }},
    {"Direction 1 puts used space at the left", "Direction", "1",
     [](Program &p) {
         EXPECT_TRUE(p.model.settings.BarDirection);
         EXPECT_TRUE(p.panel.legendReversed());
         // Reversed, the legend has the used colour's panel at the left edge and the free colour's
         // panel at the right edge. QRect::right() is the last column inside the rectangle, hence
         // the width less 1.
         EXPECT_EQ(p.panel.Panel13()->x(), 0);
         EXPECT_EQ(p.panel.Panel12()->geometry().right(), p.panel.Panel14()->width() - 1);
     }},
    {"Direction other than exactly 1 is off", "Direction", "1 ",
     [](Program &p) {
         // Direction is compared unfiltered too: the trailing blank is enough to leave it off.
         EXPECT_FALSE(p.model.settings.BarDirection);
         EXPECT_FALSE(p.panel.legendReversed());
     }},
};

// Each row becomes a test of its own with a new store and a new Program, so no case sees values
// from another.
INSTANTIATE_TEST_SUITE_P(Table, StoredValue, ::testing::ValuesIn(storedCases),
                         caseName<StoredCase>);

TEST(DriveValues, LinksAreEveryValueNamedLinkInStoreOrder) {
    StoreFile file;
    const std::string key = layout::driveKey(2); // D
    file.put(key, "Label", "Data");
    file.put(key, "Link2", "/srv/two");
    file.put(key, "link3", "/srv/three"); // names are case-insensitive, and so is the mark
    file.put(key, "Link1", "/srv/one");
    // The name only has to contain "link", not begin with it, and an empty value still counts as a
    // link.
    file.put(key, "MyLinks", "");
    // Without the letters "link" in its name the value is ignored, whatever it holds.
    file.put(key, "Lnk4", "/srv/not-a-link");
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    EXPECT_EQ(p.model.label(2), "Data");
    // The order is that of the store, not of the numbers in the names: Link2 was put first, so
    // /srv/two leads, and the empty MyLinks comes last.
    EXPECT_EQ(p.model.links(2), (FolderLinks{"/srv/two", "/srv/three", "/srv/one", ""}));
    for (int slot = 1; slot <= DriveSlotCount; ++slot) {
        // Links of drive D must not turn up under any other drive.
        if (slot != 2) {
            EXPECT_TRUE(p.model.links(slot).isEmpty());
        }
    }
}

} // namespace
} // namespace dravik::test
