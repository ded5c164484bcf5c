// A refresh that finds the drives as they were leaves the rows alone: nothing set again that
// shows, nothing repainted; a drive whose free size moved repaints its own row only.
#include "tests/support/StripFixture.h"
#include "tests/support/WidgetEvents.h"

#include <QTest>

using namespace dravik;
using namespace dravik::testing;
using volumes::FreeSpace;
using volumes::VolumeInformation;

namespace {

class IdleRefresh : public StripFixture {
protected:
    void SetUp() override {
        build();
        // Ten drives of every kind, with a long label and an unreadable one among them.
        volumes.drives['C'] = {volumes::DRIVE_FIXED,
                               VolumeInformation{"System", "ext4"},
                               FreeSpace{40'000'000'000ull, 120'000'000'000ull},
                               {}};
        volumes.drives['D'] = {volumes::DRIVE_REMOVABLE,
                               VolumeInformation{"STICK", "vfat"},
                               FreeSpace{1'000'000ull, 8'000'000'000ull},
                               {}};
        volumes.drives['E'] = {volumes::DRIVE_CDROM, std::nullopt, std::nullopt, {}};
        volumes.drives['F'] = {volumes::DRIVE_REMOTE, VolumeInformation{"", "nfs4"},
                               FreeSpace{5, 10}, "server:/export"};
        volumes.drives['G'] = {
            volumes::DRIVE_RAMDISK, VolumeInformation{"", "tmpfs"}, FreeSpace{0, 0}, {}};
        volumes.drives['H'] = {volumes::DRIVE_FIXED,
                               VolumeInformation{"Data", "xfs"},
                               FreeSpace{3'000'000'000ull, 8'000'000'000ull},
                               {}};
        volumes.drives['I'] = {
            volumes::DRIVE_UNKNOWN, VolumeInformation{"x", "btrfs"}, FreeSpace{7, 7}, {}};
        volumes.drives['J'] = {volumes::DRIVE_FIXED, std::nullopt, std::nullopt, {}};
        volumes.drives['K'] = {
            volumes::DRIVE_FIXED, VolumeInformation{"K", "ext4"}, FreeSpace{1, 300}, {}};
        volumes.drives['L'] = {
            volumes::DRIVE_FIXED, VolumeInformation{"L", "ext4"}, FreeSpace{999, 1000}, {}};
        model.label(slotOf('K')) = QStringLiteral("A rather long label for a drive");
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // A refresh as the window runs it, then everything it left pending.
    void refresh() {
        strip->refresh();
        QTest::qWait(20);
    }
};

TEST_F(IdleRefresh, AnUnchangedRefreshSetsAndRepaintsNothing) {
    struct Settings {
        bool showBar, showIcon;
        int mode;
        std::uint8_t unit;
    };
    const Settings cases[] = {
        {true, true, 1, 1}, {true, true, 2, 3}, {false, true, 3, 4}, {true, false, 1, 2}};
    for (const Settings &c : cases) {
        SCOPED_TRACE(::testing::Message() << "bar " << c.showBar << " icon " << c.showIcon
                                          << " mode " << c.mode << " unit " << int(c.unit));
        model.settings.ShowBar = c.showBar;
        model.settings.ShowTypeIcon = c.showIcon;
        model.settings.LabelMode = c.mode;
        model.settings.SizeUnit = c.unit;
        strip->hides();
        refresh();
        refresh(); // a label filled by the first scan is placed by this pass

        WidgetEvents events(&form);
        for (int tick = 0; tick < 3; ++tick)
            refresh();
        EXPECT_TRUE(events.seen.isEmpty()) << events.summary();
    }
}

TEST_F(IdleRefresh, OneDriveChangingRepaintsItsOwnRowAlone) {
    model.settings.LabelMode = 2; // the label lies over the bar: the busiest row
    refresh();
    refresh();
    const int h = slotOf('H');
    const QString suffix = QStringLiteral("_%1").arg(h);
    for (const std::uint64_t free : {3'100'000'000ull, 3'100'000'001ull, 100ull}) {
        volumes.drives['H'].space = FreeSpace{free, 8'000'000'000ull};
        WidgetEvents events(&form);
        refresh();
        EXPECT_GE(events.paints[rowName(row::LSize, h)], 1) << free << ": the new size not shown";
        for (const auto &[name, count] : events.paints) {
            EXPECT_TRUE(name.endsWith(suffix) || name.isEmpty())
                << free << ": " << name.toStdString() << " repainted";
            EXPECT_EQ(count, 1) << free << ": " << name.toStdString() << " painted again";
        }
    }
}

} // namespace
