// A store edited by hand: the program starts, uses what it can, defaults the rest, and a save
// never loses a value it did not mean to change.
#include "tests/settings/SettingsFixture.h"

#include <QDir>
#include <QLineEdit>

namespace dravik::test {
namespace {

// Writes damaged or incomplete store files, loads them through a whole Program and checks the
// model, the panel, the reported errors and the file afterwards. The early tests use files that
// parse but hold wrong types, missing keys or numbers out of range, and these have to load without
// an error. The parameterized test uses content that does not parse, which has to be reported once
// and moved aside. Each load or save is followed by settleSaves before the errors or the file are
// looked at.
TEST(BadInput, WrongTypesReadAsMissingAndSurviveASave) {
    StoreFile file;
    file.write(Header + MainSection +
               "\"Color1\"=dword:000000ff\r\n"
               "\"TypeFormat\"=hex:03,00\r\n"
               "\"ShowType\"=dword:00000000\r\n"
               "\"UpdateTime\"=hex(2):31,00,35,00,00,00\r\n"
               "\"Color2\"=\"255\"\r\n"
               "\"Unrelated\"=\"keep me\"\r\n"
               "\"Blob\"=hex:de,ad,\\\r\n  be,ef\r\n"
               "\r\n" +
               driveSection('E') +
               "\"Label\"=dword:00000001\r\n"
               "\"Link1\"=\"/data/one\"\r\n"
               "\"Link2\"=dword:00000002\r\n"
               "\"Link3\"=\"/data/three\"\r\n");
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    EXPECT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    // Color1 is stored as the number 255, which would be red. Fuchsia shows that a value of the
    // wrong type gives the default and is not converted.
    EXPECT_EQ(p.model.settings.FreeColor, clFuchsia);
    // Color2 is proper text, so it is used although its neighbours are not: 255 is clRed.
    EXPECT_EQ(p.model.settings.UsedColor, clRed);
    EXPECT_EQ(p.model.settings.SizeUnit, 1);
    // A ShowType read as 0 would hide the icons, so this shows that the dword was passed over.
    EXPECT_TRUE(p.model.settings.ShowTypeIcon);
    EXPECT_EQ(p.panel.Edit1()->text(), "10");
    EXPECT_TRUE(p.model.label(3).isEmpty());
    // Slot 3 is drive E. Link2 is not text, so it is skipped and the list closes up to two
    // entries.
    EXPECT_EQ(p.model.links(3), (FolderLinks{"/data/one", "/data/three"}));

    p.store.regist();
    test::settleSaves();
    ASSERT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    EXPECT_EQ(file.getMain("Unrelated"), "keep me");
    // The save puts the loaded default, clFuchsia, in place of the dword, now as decimal text.
    EXPECT_EQ(file.getMain("Color1"), "16711935");
    const QString text = file.text();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Blob\"=hex:de,ad,"))) << text.toStdString();
    // Link2 never reached the model, yet the save leaves it in the file in its own type.
    EXPECT_TRUE(text.contains(QStringLiteral("\"Link2\"=dword:00000002")));
    EXPECT_EQ(file.get(layout::driveKey(3), "Link1"), "/data/one");
    // The model holds /data/three as its second link, but in the file it stays under Link3 and is
    // not renumbered to Link2.
    EXPECT_EQ(file.get(layout::driveKey(3), "Link3"), "/data/three");
}

TEST(BadInput, MissingKeysAreCreatedAndPresentValuesUsed) {
    StoreFile file;
    // Only the main key, with two values; no drive keys at all.
    file.write(Header + MainSection + "\"TypeFormat\"=\"2\"\r\n\"LabelType\"=\"2\"\r\n");
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    EXPECT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    // TypeFormat 2 is the unit with the caption "Kbyt", so the stored value was used and not the
    // default "byte".
    EXPECT_EQ(p.panel.Panel15()->caption(), "Kbyt");
    EXPECT_EQ(p.model.settings.LabelMode, 2);
    EXPECT_EQ(p.model.settings.FreeColor, clFuchsia);
    registry::Registry reg(file.stdPath());
    // There was no regist call, so the load alone has to create the drive keys.
    for (int slot = 1; slot <= DriveSlotCount; ++slot)
        EXPECT_TRUE(reg.keyExists(layout::driveKey(slot))) << driveLetter(slot);
    EXPECT_EQ(file.getMain("TypeFormat"), "2");
}

TEST(BadInput, OnlyADriveKeyWithoutItsParents) {
    StoreFile file;
    file.write(Header + driveSection('Z') + "\"Label\"=\"Last\"\r\n\"Link1\"=\"/z\"\r\n");
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    EXPECT_TRUE(p.dialogs.errors.isEmpty()) << p.dialogs.errors.join('\n').toStdString();
    EXPECT_EQ(p.model.label(24), "Last");
    // Slot 24 is drive Z. Its key is read although the file has no section for the main key above
    // it.
    EXPECT_EQ(p.model.links(24), FolderLinks{"/z"});
    EXPECT_EQ(p.model.settings.SizeUnit, 1);
}

TEST(BadInput, OutOfRangeNumbersTakeTheirDefaults) {
    StoreFile file;
    file.putMain("TypeFormat", "256"); // would wrap to 0 in eight bits
    file.putMain("LabelType", "0");
    file.putMain("UpdateTime", "99999999999");
    // This is 2 to the power of 32, which would wrap to 0 in 32 bits and pass for a valid colour.
    file.putMain("Color4", "4294967296");
    file.putMain("ShowSize", "-1");
    Program p;
    p.store.LoadSettings();
    test::settleSaves();
    EXPECT_TRUE(p.dialogs.errors.isEmpty());
    EXPECT_EQ(p.model.settings.SizeUnit, 1);
    EXPECT_EQ(p.panel.Panel15()->caption(), "byte");
    EXPECT_EQ(p.model.settings.LabelMode, 1);
    EXPECT_EQ(p.panel.Edit1()->text(), "10");
    // The default period of 10 seconds, in milliseconds.
    EXPECT_EQ(p.timer1.interval(), 10000);
    EXPECT_EQ(p.model.settings.BorderColor, clAqua);
    // Only a 0 hides the bars in these tests, so -1 leaves them shown.
    EXPECT_TRUE(p.model.settings.ShowBar);
}

// A file that is not a store is kept aside whole and reported once; the program starts on
// what stood before its first bad line, the defaults for the rest, with a fresh store.
struct UnreadableCase {
    const char *what;
    QByteArray content;
    TColor freeColor; // Color1 as it loads
};
// GoogleTest finds this by the argument's type and prints the case name in place of the raw
// content.
void PrintTo(const UnreadableCase &c, std::ostream *os) { *os << c.what; }

class UnreadableStore : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableStore, IsSetAsideReportedOnceAndTheProgramStarts) {
    StoreFile file;
    const QByteArray original = GetParam().content;
    file.write(original);
    Program p;
    p.store.LoadSettings();
    test::settleSaves();

    // Has to stop the test on failure, because the next line reads the first error. The size check
    // on the files set aside does the same for aside[0].
    ASSERT_EQ(p.dialogs.errors.size(), 1) << p.dialogs.errors.join('\n').toStdString();
    EXPECT_TRUE(p.dialogs.errors[0].contains(file.path())) << p.dialogs.errors[0].toStdString();
    const QStringList aside = setAside(file);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QDir(file.dir()).filePath(aside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The file set aside has to match the original byte for byte, including the part after the
    // first bad line.
    EXPECT_EQ(kept.readAll(), original);

    EXPECT_EQ(p.model.settings.FreeColor, GetParam().freeColor);
    // Blue is the default and holds for all four cases. Where Color2 occurs, it is cut off or
    // comes after the bad line, so "0" in the garbage case must not be taken.
    EXPECT_EQ(p.model.settings.UsedColor, clBlue);
    EXPECT_EQ(p.panel.Edit1()->text(), "10");
    registry::Registry reg(file.stdPath());
    EXPECT_TRUE(reg.keyExists(layout::driveKey(24)));

    // Later saves work and do not report the old file again.
    p.store.regist();
    test::settleSaves();
    EXPECT_EQ(p.dialogs.errors.size(), 1);
    // The fresh store now holds the loaded colour as decimal text: "255" where red was read,
    // "16711935" where the default was used.
    EXPECT_EQ(file.getMain("Color1"), std::to_string(GetParam().freeColor));
}

// The first two cases have a good Color1 before the bad line, so red is kept. The last two fail
// from the start and give the default. The binary content needs its explicit length because it
// begins with a zero byte, which would otherwise end the string.
INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableStore,
    ::testing::Values(
        UnreadableCase{"truncated inside a value",
                       Header + MainSection + "\"Color1\"=\"255\"\r\n\"Color2\"=\"1671", clRed},
        UnreadableCase{
            "garbage lines",
            Header + MainSection +
                "\"Color1\"=\"255\"\r\nthis is not a value\r\n{}\r\n\"Color2\"=\"0\"\r\n",
            clRed},
        UnreadableCase{"no header", MainSection + "\"Color1\"=\"255\"\r\n", clFuchsia},
        UnreadableCase{"binary junk", QByteArray("\x00\xff\xfe\x01garbage", 12), clFuchsia}),
    caseName<UnreadableCase>);

} // namespace
} // namespace dravik::test
