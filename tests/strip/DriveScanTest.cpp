/*
 * Fills fake drives into a volume layer, scans them through a DriveStrip and checks the texts,
 * hints, pictures and visibility of the row controls. Fixture Scan covers answers that are there
 * at once: a test adds drives, sets the model, then runs disks(), refresh() or a click on a bar
 * and reads the row back. LateAnswers uses a volume layer that holds chosen letters back until the
 * test releases them or a deadline passes, so its tests must let the event loop run before they
 * look. The last test puts an alerts object beside the scan and checks what passes both ways.
 */
#include "alerts/RowAlerts.h"
#include "platform/widgets/Hints.h"
#include "strip/UsageBar.h"
#include "tests/support/StripFixture.h"

#include "strip/pictures/DrivePictures.h"
#include <QAccessible>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <set>

using namespace dravik;
using namespace dravik::testing;
using volumes::FreeSpace;
using volumes::VolumeInformation;

namespace {

// Drives are keyed by letter while controls are found by row number, so each helper turns the
// letter into its row through slotOf() first. A test may add or change drives between scans; the
// rows follow at the next scan, not at the change.
class Scan : public StripFixture {
protected:
    void add(char letter, FakeDrive drive) { volumes.drives[letter] = std::move(drive); }
    QString sizeText(char l) const { return label(row::LSize, slotOf(l))->text(); }
    QString typeHint(char l) const { return image(row::ImType, slotOf(l))->hint(); }
};

// Hint lines are joined by a lone carriage return, with none after the last line. The expected
// strings are compared whole, so a stray or doubled separator fails too.
const QString CR = QStringLiteral("\r");

} // namespace

TEST_F(Scan, PresentDriveFillsItsRowAndHintsByteForByte) {
    // Unit 3 divides by 1,048,576: 3,000,000,000 free bytes give 2,861.02 with two decimals. Used
    // space is 5 of 8 billion, 62.5 %, which the hint rounds up to 63.
    add('D', {volumes::DRIVE_FIXED, VolumeInformation{"DATA", "ext4"},
              FreeSpace{3000000000ull, 8000000000ull}, std::nullopt});
    model.settings.SizeUnit = 3;
    strip->disks();

    const int d = slotOf('D');
    EXPECT_EQ(label(row::LSize, d)->text(), "2,861.02");
    EXPECT_EQ(label(row::LSizeShad, d)->text(), "2,861.02");
    EXPECT_EQ(label(row::LSizeByte, d)->text(), "M");
    EXPECT_EQ(label(row::LLabel, d)->text(), "DATA");
    EXPECT_EQ(model.label(d), "DATA") << "the volume name is stored into the empty label";

    // Sizes above 4 GB are exact; the hint counts bytes whatever the unit.
    const QString sizeHint = "DATA (D:) ext4" + CR + "Total Size: 8,000,000,000 b" + CR +
                             "Used Size: 5,000,000,000 b" + CR + "Free Size: 3,000,000,000 b" + CR +
                             "63 % used";
    EXPECT_EQ(label(row::LSize, d)->hint(), sizeHint);
    EXPECT_EQ(label(row::LSizeShad, d)->hint(), sizeHint);
    EXPECT_EQ(image(row::Im, d)->hint(), sizeHint);
    // The first line of the type hint keeps a space after the bracket, before the separator. The
    // one-slot refresh leaves that same first line standing alone, trailing space included.
    EXPECT_EQ(typeHint('D'), "DATA (D:) " + CR + "HDD");
    EXPECT_EQ(image(row::ImType, d)->picture(), pictures::Image_hdd_b());
    EXPECT_TRUE(image(row::ImCD, d)->isHidden());
    EXPECT_FALSE(image(row::Im, d)->picture().isNull()) << "the bar is painted";
    EXPECT_EQ(model.settings.SizeUnit, 3);

    // A full scan also sets the hint colour and hide pause for the whole application. The one-slot
    // test further down overwrites both to show that a click on a bar does not.
    EXPECT_EQ(applicationHintColor(), QColor(0, 255, 0));
    EXPECT_EQ(applicationHintHidePause(), 10000);
    // The fake logs a full scan as a single 0 and a one-row scan as its drive letter, so this also
    // proves that disks() asked once.
    EXPECT_EQ(volumes.scans, std::vector<char>{0});
}

// Root's reserve and every mount point, in the full scan and the one-slot refresh alike; a
// change of where the drive is mounted alone is a change of its hint.
TEST_F(Scan, HintTellsTheReserveAndEveryPlaceTheDriveIsMounted) {
    // The three sizes are what the user may write, the total, and the free space with root's
    // reserve counted in. Used is 10,000,000 - 3,500,000 = 6,500,000 and the reserve is 3,500,000
    // - 3,000,000 = 500,000.
    add('D', {volumes::DRIVE_FIXED, VolumeInformation{"Backup", "ext4"},
              FreeSpace{3'000'000, 10'000'000, 3'500'000}, std::nullopt});
    volumes.mounts['D'] = {"/media/me/Backup", "/srv/backup"};
    strip->disks();
    const QString head = "Backup (D:) ext4" + CR + "Total Size: 10,000,000 b" + CR +
                         "Used Size: 6,500,000 b" + CR + "Free Size: 3,000,000 b" + CR +
                         "Reserved for root: 500,000 b";
    // The percentage leaves the reserve out of its base: 6.5 / (6.5 + 3.0) is 68.4 %, rounded up
    // to 69. Measured against the full total it would be 65.
    const QString tail = CR + "69 % used"; // 6.5 of 9.5 million
    // The pointer is fetched once and read after later scans too, which works because a scan
    // writes into the existing controls instead of making new ones.
    FrameworkLabel *size = label(row::LSize, slotOf('D'));
    EXPECT_EQ(size->hint(),
              head + CR + "Mounted at /media/me/Backup" + CR + "Mounted at /srv/backup" + tail);
    EXPECT_EQ(sizeText('D'), "3,000,000") << "the row shows what the user may write";

    // A line break in a path stays inside its line.
    volumes.mounts['D'] = {"/media/me/Backup", "/mnt/two\nlines"};
    strip->disks();
    // The newline comes out as a backslash and its octal code 012, so the path still takes up one
    // hint line.
    EXPECT_EQ(size->hint(), head + CR + "Mounted at /media/me/Backup" + CR +
                                "Mounted at /mnt/two\\012lines" + tail);

    volumes.mounts['D'] = {"/media/me/Backup"};
    // The click takes the one-slot path. The sizes equal those of the last scan, so a row compared
    // by its sizes alone would keep the old second mount line.
    strip->Im_Click(image(row::Im, slotOf('D')));
    EXPECT_EQ(size->hint(), head + CR + "Mounted at /media/me/Backup" + tail);
    EXPECT_EQ(image(row::Im, slotOf('D'))->hint(), size->hint());
}

// The value 7 stands for a type the scan has no case for: it must fall back to the unknown picture
// and word, just as DRIVE_UNKNOWN and DRIVE_NO_ROOT_DIR do. Each drive here is readable, so the
// type alone makes the rows differ.
TEST_F(Scan, TypesGiveTheirPictureAndWord) {
    const struct {
        char letter;
        int type;
        QImage picture;
        const char *word;
    } cases[] = {
        {'E', volumes::DRIVE_REMOVABLE, pictures::Image_rem_b(), "Removable"},
        {'F', volumes::DRIVE_FIXED, pictures::Image_hdd_b(), "HDD"},
        {'G', volumes::DRIVE_CDROM, pictures::Image_cd_b(), "CDROM"},
        {'H', volumes::DRIVE_RAMDISK, pictures::Image_hdd_b(), "RAM Disk"},
        {'I', volumes::DRIVE_UNKNOWN, pictures::Image_un_b(), "Unknown Disk"},
        {'J', volumes::DRIVE_NO_ROOT_DIR, pictures::Image_un_b(), "Unknown Disk"},
        {'K', 7, pictures::Image_un_b(), "Unknown Disk"},
    };
    for (const auto &c : cases)
        add(c.letter, {c.type, VolumeInformation{"V", "fs"}, FreeSpace{1, 2}, std::nullopt});
    strip->disks();
    for (const auto &c : cases) {
        EXPECT_EQ(typeHint(c.letter), QStringLiteral("V (%1:) ").arg(c.letter) + CR + c.word)
            << c.letter;
        EXPECT_EQ(image(row::ImType, slotOf(c.letter))->picture(), c.picture) << c.letter;
        // The door icon depends on the type and not on the disc: G: has a readable volume here and
        // still shows it.
        EXPECT_EQ(image(row::ImCD, slotOf(c.letter))->isHidden(), c.type != volumes::DRIVE_CDROM);
    }
}

// An absent source and an empty one are different answers. Without a value the hint stops after
// "Remote"; with an empty string the separator is still added, which leaves an empty third line.
TEST_F(Scan, NetworkDriveHintCarriesTheMountSourceWhenOneIsKnown) {
    add('M',
        {volumes::DRIVE_REMOTE, VolumeInformation{"", "nfs4"}, FreeSpace{1, 2}, "server:/export"});
    add('N', {volumes::DRIVE_REMOTE, VolumeInformation{"", "cifs"}, FreeSpace{1, 2}, std::nullopt});
    add('O',
        {volumes::DRIVE_REMOTE, VolumeInformation{"", "cifs"}, FreeSpace{1, 2}, std::string()});
    add('P', {volumes::DRIVE_FIXED, VolumeInformation{"", "ext4"}, FreeSpace{1, 2}, "ignored"});
    strip->disks();
    EXPECT_EQ(typeHint('M'), " (M:) " + CR + "Remote" + CR + "server:/export");
    EXPECT_EQ(typeHint('N'), " (N:) " + CR + "Remote") << "no mapping record: two lines";
    EXPECT_EQ(typeHint('O'), " (O:) " + CR + "Remote" + CR) << "a record without a path";
    EXPECT_EQ(typeHint('P'), " (P:) " + CR + "HDD");
    EXPECT_EQ(image(row::ImType, slotOf('M'))->picture(), pictures::Image_net_b());
    // P: has a source set, yet its type is fixed. The scan must not even ask for it, so the
    // missing line in the hint is not enough and the query log is checked as well.
    EXPECT_EQ(volumes.remoteQueries.count('P'), 0u);
}

// The hint and the painted bar are saved before the drive goes, then compared after the second
// scan. Just the size text and its shadow may be cleared; label, type hint, pictures and unit
// letter stay as last written.
TEST_F(Scan, AbsentDriveEmptiesOnlyItsSizeTexts) {
    add('E', {volumes::DRIVE_REMOVABLE, VolumeInformation{"STICK", "vfat"}, FreeSpace{10, 20},
              std::nullopt});
    strip->disks();
    const int e = slotOf('E');
    const QString hint = label(row::LSize, e)->hint();
    const QImage bar = image(row::Im, e)->picture();
    volumes.drives.erase('E'); // pulled out
    strip->disks();
    EXPECT_EQ(label(row::LSize, e)->text(), QString());
    EXPECT_EQ(label(row::LSizeShad, e)->text(), QString());
    EXPECT_EQ(label(row::LLabel, e)->text(), "STICK");
    EXPECT_EQ(label(row::LSize, e)->hint(), hint);
    EXPECT_EQ(typeHint('E'), "STICK (E:) " + CR + "Removable");
    EXPECT_EQ(image(row::ImType, e)->picture(), pictures::Image_rem_b());
    EXPECT_EQ(image(row::Im, e)->picture(), bar);
    EXPECT_EQ(label(row::LSizeByte, e)->text(), "b");

    // A letter that never had a drive keeps its initial texts but its sizes.
    EXPECT_EQ(label(row::LSize, slotOf('Z'))->text(), QString());
    EXPECT_EQ(label(row::LSize, slotOf('Z'))->hint(), QString());
}

// The volume information is readable here and the free space is not. A row needs both, so the name
// "X" must reach neither the label nor the model, where it would stick for later scans.
TEST_F(Scan, FreeSpaceFailureCountsAsUnreadable) {
    add('F', {volumes::DRIVE_FIXED, VolumeInformation{"X", "ext4"}, std::nullopt, std::nullopt});
    strip->disks();
    EXPECT_EQ(sizeText('F'), QString());
    EXPECT_EQ(label(row::LLabel, slotOf('F'))->text(), QString()) << "no label rule without a read";
    EXPECT_EQ(model.label(slotOf('F')), QString());
}

TEST_F(Scan, OpticalDriveWithoutDiscShowsItsDoorIconOnly) {
    // Neither volume information nor free space is there, but the type is known without a disc.
    // That is enough for the door icon, while the bar, type icon and label are hidden and the
    // drive name is disabled.
    add('G', {volumes::DRIVE_CDROM, std::nullopt, std::nullopt, std::nullopt});
    strip->refresh();
    const int g = slotOf('G');
    EXPECT_FALSE(image(row::ImCD, g)->isHidden());
    EXPECT_EQ(sizeText('G'), QString());
    EXPECT_TRUE(image(row::Im, g)->isHidden());
    EXPECT_TRUE(image(row::ImType, g)->isHidden());
    EXPECT_TRUE(label(row::LLabel, g)->isHidden());
    EXPECT_FALSE(label(row::NameDisk, g)->isEnabled());
}

// Three starting labels give three results: "-" and an empty label take the volume name and store
// it in the model, while a text of the user's own is kept, its ampersand included. The names are
// then changed to tell a stored label from one that is still empty.
TEST_F(Scan, LabelRule) {
    add('D',
        {volumes::DRIVE_FIXED, VolumeInformation{"DATA", "ext4"}, FreeSpace{1, 2}, std::nullopt});
    add('E',
        {volumes::DRIVE_FIXED, VolumeInformation{"BACKUP", "ext4"}, FreeSpace{1, 2}, std::nullopt});
    add('F', {volumes::DRIVE_FIXED, VolumeInformation{"", "ext4"}, FreeSpace{1, 2}, std::nullopt});
    model.label(slotOf('D')) = "-";
    model.label('E' - 'C' + 1) = "R&D photos";
    strip->disks();
    EXPECT_EQ(label(row::LLabel, slotOf('D'))->text(), "DATA");
    EXPECT_EQ(model.label(slotOf('D')), "DATA") << "a \"-\" label asks for the volume name";
    EXPECT_EQ(label(row::LLabel, slotOf('E'))->text(), "R&D photos");
    EXPECT_EQ(model.label('E' - 'C' + 1), "R&D photos");
    EXPECT_EQ(label(row::LLabel, slotOf('F'))->text(), QString());
    EXPECT_EQ(model.label(slotOf('F')), QString());
    EXPECT_TRUE(label(row::LSize, slotOf('F'))->hint().startsWith(" (F:) ext4" + CR));

    // The copied volume name sticks when the medium changes; an empty one is read afresh.
    volumes.drives['D'].info->volumeName = "OTHER";
    volumes.drives['F'].info->volumeName = "NAMED";
    // D: now has "DATA" stored from the first scan, so "OTHER" is ignored. F: stored an empty
    // name, which still counts as no label, so the second scan takes "NAMED".
    strip->disks();
    EXPECT_EQ(label(row::LLabel, slotOf('D'))->text(), "DATA");
    EXPECT_EQ(label(row::LLabel, slotOf('F'))->text(), "NAMED");
}

TEST_F(Scan, BarAndIconFollowTheirSettings) {
    // A default FakeDrive is a readable drive with 1,000 of 4,000 bytes free; other tests rely on
    // the texts these sizes give.
    add('D', {});
    model.settings.ShowBar = false;
    model.settings.ShowTypeIcon = false;
    strip->disks();
    EXPECT_TRUE(image(row::Im, slotOf('D'))->isHidden());
    // With the bar switched off the painting is skipped too, so the picture stays null instead of
    // merely being hidden.
    EXPECT_TRUE(image(row::Im, slotOf('D'))->picture().isNull()) << "no bar painted";
    EXPECT_TRUE(image(row::ImType, slotOf('D'))->isHidden());
    model.settings.ShowTypeIcon = true;
    strip->disks();
    EXPECT_FALSE(image(row::ImType, slotOf('D'))->isHidden());
}

// The drive is swapped for one that differs in type, name, file system and sizes, so each value
// read afterwards shows whether the click renewed it. The click renews the sizes, unit letter,
// size hint and the first line of the type hint; the label, type picture, door icon and
// application hint settings wait for a full scan.
TEST_F(Scan, OneSlotRefreshDiffersFromTheFullScan) {
    add('D', {volumes::DRIVE_REMOTE, VolumeInformation{"SHARE", "nfs4"}, FreeSpace{1024, 4096},
              "srv:/x"});
    strip->disks();
    const int d = slotOf('D');
    ASSERT_EQ(typeHint('D'), "SHARE (D:) " + CR + "Remote" + CR + "srv:/x");

    // Things the one-slot refresh must leave alone.
    volumes.drives['D'] = {volumes::DRIVE_CDROM, VolumeInformation{"DISC", "iso9660"},
                           FreeSpace{0, 2048}, std::nullopt};
    model.label(d) = "-";
    // Values that a full scan would not set: if the click ran the full path, they would turn back
    // into green and 10,000.
    setApplicationHintColor(QColor(1, 2, 3));
    setApplicationHintHidePause(50);
    // Both logs still hold the entries of the first full scan and must be emptied for the checks
    // below to speak of the click alone.
    volumes.remoteQueries.clear();
    volumes.scans.clear();
    model.settings.SizeUnit = 2;

    strip->Im_Click(image(row::Im, d));
    EXPECT_EQ(volumes.scans, std::vector<char>{'D'});
    EXPECT_EQ(sizeText('D'), "0");
    EXPECT_EQ(label(row::LSizeByte, d)->text(), "K");
    EXPECT_EQ(label(row::LSize, d)->hint(), "DISC (D:) iso9660" + CR + "Total Size: 2,048 b" + CR +
                                                "Used Size: 2,048 b" + CR + "Free Size: 0 b" + CR +
                                                "100 % used");
    EXPECT_EQ(typeHint('D'), "DISC (D:) ") << "line 1 only until the next full scan";
    // The size hint already names "DISC", but the label rule is not run for one slot: the row
    // keeps "SHARE" and the "-" in the model stays unresolved until the next full scan.
    EXPECT_EQ(label(row::LLabel, d)->text(), "SHARE");
    EXPECT_EQ(model.label(d), "-");
    EXPECT_EQ(image(row::ImType, d)->picture(), pictures::Image_net_b());
    EXPECT_TRUE(image(row::ImCD, d)->isHidden());
    EXPECT_EQ(applicationHintColor(), QColor(1, 2, 3));
    EXPECT_EQ(applicationHintHidePause(), 50);
    EXPECT_TRUE(volumes.remoteQueries.empty());

    // The next full scan restores it.
    strip->disks();
    EXPECT_EQ(typeHint('D'), "DISC (D:) " + CR + "CDROM");
    EXPECT_FALSE(image(row::ImCD, d)->isHidden());
}

TEST_F(Scan, ClickOnTheBarOfARemovedDriveLeavesBarAndLabelUntilTheNextScan) {
    add('E', {});
    strip->refresh();
    const int e = slotOf('E');
    volumes.drives.erase('E');
    // The click finds the drive gone and empties its size, but it hides nothing: the bar and the
    // label stay visible beside the empty size.
    strip->Im_Click(image(row::Im, e));
    EXPECT_EQ(sizeText('E'), QString());
    EXPECT_FALSE(image(row::Im, e)->isHidden());
    EXPECT_FALSE(label(row::LLabel, e)->isHidden());
}

// Two drives are used so that a letter written to just the first row, or to a single fixed row, is
// noticed. Units count from 1, hence unit - 1 as the index into the letters.
TEST_F(Scan, EveryUnitShowsItsLetterOnEveryPresentRow) {
    add('D', {});
    add('F', {});
    const char *letters[] = {"b", "K", "M", "G"};
    for (int unit = 1; unit <= 4; ++unit) {
        model.settings.SizeUnit = std::uint8_t(unit);
        strip->disks();
        for (const char drive : {'D', 'F'})
            EXPECT_EQ(label(row::LSizeByte, slotOf(drive))->text(), letters[unit - 1])
                << drive << " unit " << unit;
    }
}

// Known units run from 1 to 4. With 9 the size reads "0" although 1,000 bytes are free, while the
// hint counts in bytes without regard to the unit and stays right.
TEST_F(Scan, SizeUnitOutOfRangeShowsZero) {
    add('D', {});
    model.settings.SizeUnit = 9;
    strip->disks();
    EXPECT_EQ(sizeText('D'), "0");
    // The unit button shows "byte" for a unit it does not know, and the letter follows it.
    EXPECT_EQ(label(row::LSizeByte, slotOf('D'))->text(), "b");
    EXPECT_TRUE(label(row::LSize, slotOf('D'))->hint().contains("Total Size: 4,000 b"));
}

// Screen readers get each row as text: labels by their text, images by what they show, and
// every control's hint as its description.
TEST_F(Scan, RowsReadAloudByTheirTextsAndHints) {
    add('D', {volumes::DRIVE_FIXED, VolumeInformation{"DATA", "ext4"}, FreeSpace{1024, 4096},
              std::nullopt});
    strip->disks();
    const int d = slotOf('D');
    const struct {
        QWidget *control;
        QString name;
    } cases[] = {
        {label(row::LSize, d), "1,024"},     {label(row::LSizeByte, d), "b"},
        {label(row::LLabel, d), "DATA"},     {label(row::NameDisk, d), "D:"},
        {image(row::Im, d), "Usage bar D:"}, {image(row::ImType, d), "Drive type of D:"},
        {image(row::ImCD, d), "Door of D:"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.control->accessibleName(), c.name) << c.control->objectName().toStdString();
    // Descriptions are compared with the live hints, so the two cannot drift apart when the
    // wording of a hint changes.
    EXPECT_EQ(label(row::LSize, d)->accessibleDescription(), label(row::LSize, d)->hint());
    EXPECT_EQ(image(row::Im, d)->accessibleDescription(), image(row::Im, d)->hint());
    EXPECT_EQ(image(row::ImType, d)->accessibleDescription(), "DATA (D:) " + CR + "HDD");
}

TEST_F(Scan, LabelsAreStaticTextAndImagesGraphics) {
    // No drive is added: the roles belong to the kind of control and must hold for a row without a
    // drive as well.
    strip->disks();
    const struct {
        QWidget *control;
        QAccessible::Role role;
    } cases[] = {
        {label(row::LSize, 1), QAccessible::StaticText},
        {label(row::NameDisk, 1), QAccessible::StaticText},
        {image(row::Im, 1), QAccessible::Graphic},
        {image(row::ImType, 1), QAccessible::Graphic},
    };
    for (const auto &c : cases) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(c.control);
        // A null interface would be dereferenced on the next line, so this has to stop the test
        // and not just record a failure.
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), c.role) << c.control->objectName().toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), c.control->accessibleName());
    }
}

// Sizes that no real drive has still read soundly: clamped, never negative.
TEST_F(Scan, ImpossibleSizesGiveSoundTexts) {
    // Free space of 5,000 is cut to the total of 4,000 before used space is computed. Otherwise
    // 4,000 - 5,000 would go below zero, or wrap round in unsigned arithmetic.
    add('D',
        {volumes::DRIVE_FIXED, VolumeInformation{"", "fuse"}, FreeSpace{5000, 4000}, std::nullopt});
    // Both sizes are cut to 9,223,372,036,854,775,807, the largest signed 64-bit value, so they
    // cannot turn negative when held in a signed type.
    add('E', {volumes::DRIVE_FIXED, VolumeInformation{"", "fuse"},
              FreeSpace{UINT64_MAX, UINT64_MAX}, std::nullopt});
    strip->disks();
    EXPECT_EQ(sizeText('D'), "4,000") << "free is never more than the total";
    EXPECT_EQ(label(row::LSize, slotOf('D'))->hint(), " (D:) fuse" + CR + "Total Size: 4,000 b" +
                                                          CR + "Used Size: 0 b" + CR +
                                                          "Free Size: 4,000 b" + CR + "0 % used");
    EXPECT_EQ(label(row::LSize, slotOf('E'))->hint(),
              " (E:) fuse" + CR + "Total Size: 9,223,372,036,854,775,807 b" + CR +
                  "Used Size: 0 b" + CR + "Free Size: 9,223,372,036,854,775,807 b" + CR +
                  "0 % used");
}

// A petabyte drive: the row in every unit and the hints count every byte.
TEST_F(Scan, PetabyteDrivesShowEveryByte) {
    const std::uint64_t total = 1125899906842624; // 1 PiB
    const std::uint64_t free = 9007199254740993;  // 2^53 + 1, more than a double holds
    // The total is 9 PiB and the free space 8 PiB plus one byte. Used space ends in 623 only if
    // that byte survives; going through a double would drop it and give 624. The share used is
    // 11.1 %, rounded up to 12.
    add('D', {volumes::DRIVE_FIXED, VolumeInformation{"BIG", "tmpfs"}, FreeSpace{free, total * 9},
              std::nullopt});
    // 2^53 + 1 bytes divided by 1,024 once, twice and three times is 2^43, 2^33 and 2^23 plus a
    // fraction too small for two decimals, so these texts have no decimal part.
    const char *freeTexts[] = {"9,007,199,254,740,993", "8,796,093,022,208", "8,589,934,592",
                               "8,388,608"};
    for (int unit = 1; unit <= 4; ++unit) {
        model.settings.SizeUnit = std::uint8_t(unit);
        strip->disks();
        EXPECT_EQ(sizeText('D'), QString::fromLatin1(freeTexts[unit - 1])) << "unit " << unit;
        EXPECT_EQ(label(row::LSize, slotOf('D'))->hint(),
                  "BIG (D:) tmpfs" + CR + "Total Size: 10,133,099,161,583,616 b" + CR +
                      "Used Size: 1,125,899,906,842,623 b" + CR +
                      "Free Size: 9,007,199,254,740,993 b" + CR + "12 % used")
            << "unit " << unit;
    }
}

namespace {

// A volume layer whose answers come when the test says: a letter in `out` is still being
// asked; answer() brings its answer in through the wake handle, as the probe's would come.
class SlowVolumes : public FakeVolumes {
public:
    SlowVolumes() {
        // Non-blocking matters for takeAnswers(), which reads until the pipe is empty and would
        // otherwise hang there. Close-on-exec keeps the descriptors out of child processes.
        if (::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0)
            ADD_FAILURE() << "no pipe";
    }
    ~SlowVolumes() override {
        ::close(pipe_[0]);
        ::close(pipe_[1]);
    }
    // Letters still unanswered; an empty set makes this layer answer at once.
    std::set<char> out;
    // When it passes, every letter still in `out` becomes unreadable. Without a value, letters
    // wait until answer() is called for them.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::string problem;

    // The byte in the pipe does nothing but wake the event loop; which letter came is kept in
    // arrived_. Set the drive's data before calling this, since the strip reads it once it is
    // woken.
    void answer(char letter) {
        out.erase(letter);
        arrived_.push_back(letter);
        (void)!::write(pipe_[1], "x", 1);
    }

    bool answered(char letter) const override { return !out.count(letter); }
    bool waiting() const override { return !out.empty(); }
    std::intptr_t wakeHandle() const override { return pipe_[0]; }
    std::optional<std::chrono::steady_clock::time_point> wakeTime() const override {
        return deadline;
    }
    // Empties the pipe, turns letters that missed the deadline into answers, and hands over what
    // arrived since the last call. For example, with `out` holding D and the deadline passed, D
    // loses its free space, leaves `out` and is returned, so the strip writes it as unreadable.
    std::vector<char> takeAnswers() override {
        char buf[64];
        // Bytes left behind would keep the wake handle readable and the event loop would call
        // again with no news. The loop ends when read() finds the empty pipe and returns -1.
        while (::read(pipe_[0], buf, sizeof buf) > 0) {
        }
        if (deadline && std::chrono::steady_clock::now() >= *deadline) {
            // Cleared so that a deadline runs out once; left set, it would also fail at once any
            // letter a later scan puts in `out`.
            deadline.reset();
            for (char l : std::exchange(out, {})) {
                drives[l].space.reset(); // missed it: unreadable for this scan
                arrived_.push_back(l);
            }
        }
        return std::exchange(arrived_, {});
    }
    std::string takeProblem() override { return std::exchange(problem, {}); }

private:
    // If pipe2() fails these stay -1, and the destructor's close() calls then just return an error
    // instead of closing some other descriptor.
    int pipe_[2] = {-1, -1};
    std::vector<char> arrived_;
};

class LateAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        form.resize(422, 354);
        auto *menu = new QMenu(&form);
        strip = std::make_unique<DriveStrip>(&form, model, volumes);
        // Fixed separators make the expected texts, such as "1,000", independent of the locale the
        // tests run in.
        strip->scan().setSeparators({QStringLiteral("."), QStringLiteral(",")});
        strip->gen(menu);
        volumes.drives['C'] = FakeDrive{};
    }
    FrameworkLabel *size(char letter) const {
        // Rows count from 1 at C:, so D: is row 2 and E: is row 3.
        return rowControl<FrameworkLabel>(&form, row::LSize, letter - 'C' + 1);
    }
    CanvasImage *bar(char letter) const {
        return rowControl<CanvasImage>(&form, row::Im, letter - 'C' + 1);
    }
    // Lets the event loop run until `done` holds, for at most a second.
    template <typename Done>
    bool runUntil(Done done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        // Asks once more after the loop, so a condition met in the last round still counts and a
        // timeout comes back as false.
        return done();
    }

    // Order matters: members are destroyed from last to first, so the strip goes before the volume
    // layer, model and form it works on.
    QWidget form;
    AppModel model;
    SlowVolumes volumes;
    std::unique_ptr<DriveStrip> strip;
};

} // namespace

TEST_F(LateAnswers, RowsAreWrittenAndLaidOutWhenTheirAnswersCome) {
    // Lays out the rows without D: first, which hides its bar. The bar being visible at the end
    // then proves that a layout pass ran after the late answer.
    strip->refresh(); // no D: yet
    ASSERT_TRUE(bar('D')->isHidden());
    volumes.out = {'D'};
    strip->refresh();
    EXPECT_EQ(size('C')->text(), "1,000") << "an answered drive waits for no other";
    EXPECT_EQ(size('D')->text(), QString());
    EXPECT_TRUE(bar('D')->isHidden());
    EXPECT_TRUE(strip->scan().isWaiting());

    // The drive is put in place before its answer is announced; the row must show this data and
    // not what was there when the scan began.
    volumes.drives['D'] = FakeDrive{volumes::DRIVE_FIXED, VolumeInformation{"LATE", "ext4"},
                                    FreeSpace{2048, 4096}, std::nullopt};
    volumes.answer('D');
    ASSERT_TRUE(runUntil([&] { return size('D')->text() == "2,048"; }));
    EXPECT_FALSE(bar('D')->isHidden()) << "no layout pass after the late row";
    EXPECT_EQ(rowControl<FrameworkLabel>(&form, row::LLabel, 2)->text(), "LATE");
    EXPECT_FALSE(strip->scan().isWaiting());
}

TEST_F(LateAnswers, RowKeepsWhatItShowsUntilItsDeadlineThenIsUnreadable) {
    volumes.drives['D'] = FakeDrive{};
    strip->refresh();
    ASSERT_EQ(size('D')->text(), "1,000");
    ASSERT_FALSE(bar('D')->isHidden());

    volumes.out = {'D'};
    // No answer() follows, so nothing is ever written to the pipe. The strip can come back to this
    // row only by keeping the time that wakeTime() gives it.
    volumes.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    strip->refresh();
    EXPECT_EQ(size('D')->text(), "1,000") << "blank before its deadline";
    ASSERT_TRUE(runUntil([&] { return size('D')->text().isEmpty(); }));
    EXPECT_TRUE(bar('D')->isHidden()) << "no layout pass after the late row";
    EXPECT_EQ(size('C')->text(), "1,000");
}

TEST_F(LateAnswers, BarClickedWhileAFullScanWaitsIsRescannedAfterIt) {
    volumes.drives['E'] = FakeDrive{};
    volumes.out = {'D'};
    strip->disks();
    // Row 3 is E:. Its click falls into a full scan still waiting for D:, so it has to be kept and
    // run as a one-row scan afterwards; starting it at once would log an E before D: has answered.
    strip->Im_Click(rowControl<CanvasImage>(&form, row::Im, 3));
    EXPECT_EQ(volumes.scans, std::vector<char>{0}) << "the waiting scan was dropped";
    volumes.answer('D');
    ASSERT_TRUE(runUntil([&] { return volumes.scans.size() == 2; }));
    EXPECT_EQ(volumes.scans, (std::vector<char>{0, 'E'}));
}

TEST_F(LateAnswers, ProblemIsToldOnceFromTheEventLoop) {
    std::vector<QString> told;
    strip->scan().setProblemReport([&](const QString &p) { told.push_back(p); });
    volumes.problem = "no probe";
    strip->disks();
    EXPECT_TRUE(told.empty()) << "an error box opened inside the scan";
    ASSERT_TRUE(runUntil([&] { return !told.empty(); }));
    // The problem was handed out once and is now empty. This second scan and the event round after
    // it would bring a repeated report to light.
    strip->disks();
    QCoreApplication::processEvents();
    EXPECT_EQ(told, std::vector<QString>{"no probe"});
}

// A refresh runs one layout pass when its answers come in time: the pass waits for them
// instead of laying out the rows as they were and then again. A row that the scan already
// changed (a drive gone, a label changed) is laid out at once, as before.
TEST_F(LateAnswers, OneLayoutPassPerRefreshWhenTheAnswersComeInTime) {
    volumes.drives['D'] = FakeDrive{};
    volumes.drives['E'] = FakeDrive{};
    strip->refresh();
    // The cases share one strip and run in order, each starting from what the one before left: D:
    // keeps its 3,000 free bytes from the third case on, and E: goes in the fourth and returns in
    // the fifth. Moving a case changes what the others test.
    const struct {
        const char *what;
        std::set<char> out;
        std::function<void()> change;
        int passesAtOnce;
    } cases[] = {
        {"every answer at once", {}, [] {}, 1},
        {"every answer late", {'C', 'D', 'E'}, [] {}, 0},
        {"a late answer that changes its row",
         {'C', 'D'},
         [&] {
             volumes.drives['D'].space = FreeSpace{3000, 4000};
         },
         0},
        {"a drive gone, the others late", {'C', 'D'}, [&] { volumes.drives.erase('E'); }, 1},
        {"a drive come back, the others late",
         {'C', 'D'},
         [&] { volumes.drives['E'] = FakeDrive{}; },
         1},
        {"a label changed, the others late",
         {'C', 'D'},
         [&] { model.label('E' - 'C' + 1) = QStringLiteral("Backup"); },
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        volumes.out = c.out;
        // The counter runs on over all cases, so each case compares with its own starting value.
        const int before = strip->layoutPasses();
        strip->refresh();
        EXPECT_EQ(strip->layoutPasses() - before, c.passesAtOnce);
        // E: is changed only in cases where it is not held back, so its new state is known during
        // the refresh and its bar must be right before the late answers come.
        const bool eShown = volumes.drives.count('E') != 0;
        EXPECT_EQ(bar('E')->isHidden(), !eShown) << "the changed row was not laid out at once";
        for (const char l : c.out)
            volumes.answer(l);
        ASSERT_TRUE(runUntil([&] { return !strip->scan().isWaiting(); }));
        // Lets a layout pass that is still queued run before the count, and would also show one
        // pass too many.
        QCoreApplication::processEvents();
        // Late answers add one pass together, however many they are. All three late and no row
        // changed gives 0 + 1; E: gone with C: and D: late gives 1 + 1.
        EXPECT_EQ(strip->layoutPasses() - before, c.passesAtOnce + (c.out.empty() ? 0 : 1));
        EXPECT_EQ(size('D')->text(),
                  volumes.drives['D'].space->freeBytes == 3000 ? "3,000" : "1,000");
        EXPECT_FALSE(bar('D')->isHidden());
        EXPECT_EQ(bar('E')->isHidden(), !eShown);
    }
}

namespace {

// Gives every row the level and lines a test sets, and keeps what it was told.
class SetAlerts : public alerts::RowAlerts {
public:
    alerts::RowAlert answer;
    // The scan compares this number with the one it last saw; raising it makes rows be written
    // again although their drives read the same.
    std::uint64_t revisionNow = 0;
    std::vector<alerts::DriveReading> readings;
    std::vector<char> gone_;
    alerts::RowAlert observe(const alerts::DriveReading &reading) override {
        readings.push_back(reading);
        return answer;
    }
    void gone(char letter) override { gone_.push_back(letter); }
    std::uint64_t revision() const override { return revisionNow; }
};

} // namespace

TEST_F(Scan, AlertsGetEveryRowAndGiveItsLevelAndLines) {
    SetAlerts alerts;
    strip->scan().setAlerts(&alerts);
    add('D', {volumes::DRIVE_RAMDISK, VolumeInformation{"SCRATCH", "tmpfs"}, FreeSpace{1000, 8000},
              std::nullopt});
    alerts.answer.level = alerts::AlertLevel::Critical;
    alerts.answer.hintLines = QStringList{QStringLiteral("Full in about 3 hours at the rate of "
                                                         "the last 6 hours"),
                                          QStringLiteral("+3.2 GB used in the last 24 hours")};
    strip->disks();

    ASSERT_FALSE(alerts.readings.empty());
    // D: is the only drive added, so its reading is the last. Letters without a drive go to gone()
    // instead, as the check for E: below shows.
    const alerts::DriveReading &r = alerts.readings.back();
    EXPECT_EQ(r.letter, 'D');
    EXPECT_EQ(r.freeBytes, 1000u);
    EXPECT_EQ(r.totalBytes, 8000u);
    EXPECT_EQ(r.nature.driveType, volumes::DRIVE_RAMDISK);
    EXPECT_EQ(r.nature.fileSystemName, "tmpfs");
    EXPECT_EQ(r.label, QStringLiteral("SCRATCH"));
    const int d = slotOf('D');
    // The alerts' lines come after every line of the hint's own.
    EXPECT_EQ(image(row::Im, d)->hint(),
              "SCRATCH (D:) tmpfs" + CR + "Total Size: 8,000 b" + CR + "Used Size: 7,000 b" + CR +
                  "Free Size: 1,000 b" + CR + "88 % used" + CR +
                  "Full in about 3 hours at the rate of the last 6 hours" + CR +
                  "+3.2 GB used in the last 24 hours");
    EXPECT_EQ(label(row::LSize, d)->hint(), image(row::Im, d)->hint());
    // The pixel lies on the left edge of the bar, in its frame: red for the critical level here,
    // and cyan again once the level is cleared.
    EXPECT_EQ(image(row::Im, d)->picture().pixel(0, 6), qRgb(255, 0, 0)) << "the critical frame";
    ASSERT_NE(strip->rowKeys(), nullptr);
    // A lambda and not a stored string, because the description is read again after the alert is
    // taken back.
    auto description = [&] { return strip->rowKeys()->row(d)->accessibleDescription(); };
    EXPECT_EQ(description(),
              "critically low on space, RAM Disk, tmpfs file system, 1,000 bytes free of 8,000 "
              "bytes, 7,000 bytes used")
        << "the level is said first";
    EXPECT_NE(std::find(alerts.gone_.begin(), alerts.gone_.end(), 'E'), alerts.gone_.end());

    // A row that reads as before is written again once the alerts have news for it.
    alerts.answer = {};
    strip->refresh(); // the layout pass leaves the rows as a scan finds them
    // The count is taken after this refresh, since its scan may still write the row once more.
    // From here on, an extra reading means that the row was written again.
    const std::size_t afterPass = alerts.readings.size();
    strip->refresh();
    EXPECT_EQ(alerts.readings.size(), afterPass) << "nothing new: not written again";
    // Neither the drive nor its sizes have changed, so the new revision alone must cause the one
    // extra reading and carry the cleared level into the row.
    alerts.revisionNow = 1;
    strip->refresh();
    ASSERT_EQ(alerts.readings.size(), afterPass + 1);
    EXPECT_EQ(image(row::Im, d)->picture().pixel(0, 6), qRgb(0, 255, 255)) << "the border again";
    EXPECT_EQ(description(),
              "RAM Disk, tmpfs file system, 1,000 bytes free of 8,000 bytes, 7,000 bytes used");

    // A one-row scan does not ask the type: the alerts get the last full scan's.
    strip->scan().Im_Click(image(row::Im, d));
    // The click is the second extra reading: a one-row scan asks the alerts even when nothing has
    // changed and the revision is the same.
    ASSERT_EQ(alerts.readings.size(), afterPass + 2);
    EXPECT_EQ(alerts.readings.back().nature.driveType, volumes::DRIVE_RAMDISK);
}
