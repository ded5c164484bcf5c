// What the save writes comes from each setting's holder: the swatches (not the colour
// copies), the variables (not their mirrors), the period box as typed and the window itself.
// Every case changes one holder only, leaving its copy or mirror at odds with it, and the
// other eleven values must keep their default texts.
#include "tests/settings/SettingsFixture.h"

#include <QLineEdit>

#include <functional>
#include <map>

namespace dravik::test {
namespace {

const std::map<std::string, std::string> defaultTexts = {
    {"Color1", "16711935"}, {"Color2", "16711680"}, {"Color3", "65535"}, {"Color4", "16776960"},
    {"Color5", "65280"},    {"LabelType", "1"},     {"TypeFormat", "1"}, {"ShowType", "1"},
    {"ShowSize", "1"},      {"UpdateTime", "10"},   {"Trans", "1"},      {"Direction", "0"},
};

struct HolderCase {
    const char *what;
    std::function<void(Program &)> change;
    const char *name;
    const char *stored;
};
void PrintTo(const HolderCase &c, std::ostream *os) { *os << c.what; }

class StoredFromHolder : public ::testing::TestWithParam<HolderCase> {};

TEST_P(StoredFromHolder, WritesTheHoldersValue) {
    const HolderCase &c = GetParam();
    StoreFile file;
    Program p;
    p.store.LoadSettings();
    c.change(p);
    p.store.regist();
    ASSERT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    for (const auto &[name, text] : defaultTexts) {
        const std::string expected = name == c.name ? std::string(c.stored) : text;
        EXPECT_EQ(file.getMain(name), expected) << name;
    }
}

// Copies that disagree with their swatch must not be what is saved.
void swatch(Program &p, Panel *which, TColor colour) {
    which->setColor(colour);
    SettingsModel &s = p.model.settings;
    s.FreeColor = s.UsedColor = s.DigitsColor = s.BorderColor = s.LabelColor = clBlack;
}

const HolderCase holderCases[] = {
    {"free colour from its swatch", [](Program &p) { swatch(p, p.panel.Panel8(), clRed); },
     "Color1", "255"},
    {"used colour from its swatch",
     [](Program &p) { swatch(p, p.panel.Panel9(), rgbColor(1, 2, 3)); }, "Color2", "197121"},
    {"digits colour from its swatch, negative",
     [](Program &p) { swatch(p, p.panel.Panel10(), -16777208); }, "Color3", "-16777208"},
    {"border colour from its swatch", [](Program &p) { swatch(p, p.panel.Panel11(), clNavy); },
     "Color4", "8388608"},
    {"label colour from its swatch", [](Program &p) { swatch(p, p.panel.Panel20(), clSilver); },
     "Color5", "12632256"},
    {"label mode from LabelMode, not the swatch's look",
     [](Program &p) { p.model.settings.LabelMode = 3; }, "LabelType", "3"},
    {"unit from SizeUnit, not the button's caption",
     [](Program &p) { p.model.settings.SizeUnit = 4; }, "TypeFormat", "4"},
    {"type icons from ShowTypeIcon, not the button",
     [](Program &p) { p.model.settings.ShowTypeIcon = false; }, "ShowType", "0"},
    {"bars from ShowBar, not the button", [](Program &p) { p.model.settings.ShowBar = false; },
     "ShowSize", "0"},
    {"period as typed, unfiltered",
     [](Program &p) { p.panel.Edit1()->setText(QStringLiteral(" 7 s")); }, "UpdateTime", " 7 s"},
    {"period box emptied", [](Program &p) { p.panel.Edit1()->clear(); }, "UpdateTime", ""},
    {"transparency from the window", [](Program &p) { p.transparency.N0trans1Click(); }, "Trans",
     "0"},
    {"legend order from BarDirection, not the legend",
     [](Program &p) { p.model.settings.BarDirection = true; }, "Direction", "1"},
};

INSTANTIATE_TEST_SUITE_P(Table, StoredFromHolder, ::testing::ValuesIn(holderCases),
                         caseName<HolderCase>);

// The save writes every drive's label under its own letter, and nothing else there.
TEST(StoredFromHolder, LabelsGoToTheirOwnLettersAndLinksStay) {
    StoreFile file;
    file.put(layout::driveKey(24), "Link1", "/z");
    Program p;
    p.store.LoadSettings();
    for (int slot = 1; slot <= DriveSlotCount; ++slot)
        p.model.label(slot) = QStringLiteral("drive %1").arg(QLatin1Char(driveLetter(slot)));
    p.store.regist();
    ASSERT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    for (int slot = 1; slot <= DriveSlotCount; ++slot)
        EXPECT_EQ(file.get(layout::driveKey(slot), "Label"),
                  std::string("drive ") + driveLetter(slot));
    EXPECT_EQ(file.get(layout::driveKey(24), "Link1"), "/z");
}

} // namespace
} // namespace dravik::test
