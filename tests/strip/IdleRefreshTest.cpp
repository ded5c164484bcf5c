// A refresh that finds the drives as they were leaves the rows alone: nothing set again that
// shows, nothing repainted; a drive whose free size moved repaints its own row only.
#include "tests/support/StripFixture.h"
#include "tests/support/WidgetEvents.h"

#include <QTest>
#include <functional>
#include <map>
#include <string>

using namespace dravik;
using namespace dravik::testing;
using volumes::FreeSpace;
using volumes::VolumeInformation;

namespace {

// Fixture for a window with ten drives, C to L, that is really on screen. Tests change a drive, a
// setting or a control, call refresh(), then compare snapshots from shown(), count the events the
// widgets received, or read the strip's own counters.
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
        // Neither volume information nor free space: what an optical drive without a disc reports.
        // J below is a fixed disk that is just as unreadable.
        volumes.drives['E'] = {volumes::DRIVE_CDROM, std::nullopt, std::nullopt, {}};
        volumes.drives['F'] = {volumes::DRIVE_REMOTE, VolumeInformation{"", "nfs4"},
                               FreeSpace{5, 10}, "server:/export"};
        // A total of zero bytes, so a share of used space cannot be had by plain division for this
        // row.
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
        // The stored label is far longer than the volume's own "K", which gives the layout one
        // label that needs much more room than the others.
        model.label(slotOf('K')) = QStringLiteral("A rather long label for a drive");
        form.show();
        // Paint events reach only a window that is exposed. Without this wait the tests that count
        // repaints could pass merely because nothing was ever painted.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // A refresh as the window runs it, then everything it left pending.
    void refresh() {
        strip->refresh();
        // Repaints asked for by the refresh are delivered later by the event loop. Running it for
        // 20 ms lets them arrive before the caller counts events or takes a snapshot.
        QTest::qWait(20);
    }

    // Everything each row control shows, by name.
    static std::map<QString, std::string> shown(const QWidget &window) {
        // Keyed by object name and therefore sorted, so two snapshots can be compared whatever
        // order findChildren returns the controls in.
        std::map<QString, std::string> state;
        for (const FrameworkControl *c : window.findChildren<FrameworkControl *>()) {
            const QRect g = c->geometry();
            // isHidden() reads the control's own flag, so the state does not depend on whether the
            // window is visible. The hint is filled in last, so a percent sign and digit inside it
            // cannot be taken for a place marker.
            std::string s = QStringLiteral("%1,%2 %3x%4 %5%6 hint[%7]")
                                .arg(g.x())
                                .arg(g.y())
                                .arg(g.width())
                                .arg(g.height())
                                .arg(c->isHidden() ? "hidden" : "shown")
                                .arg(c->isEnabled() ? "" : " disabled")
                                .arg(c->hint())
                                .toStdString();
            if (const auto *l = qobject_cast<const FrameworkLabel *>(c))
                s += QStringLiteral(" text[%1] %2 align %3")
                         .arg(l->text(), l->fontColor().name())
                         .arg(int(l->alignment()))
                         .toStdString();
            // Size alone would not tell a repainted bar from the old one, so the pixel bytes are
            // hashed as well. A null picture has no bytes and counts as 0.
            if (const auto *i = qobject_cast<const CanvasImage *>(c)) {
                const QImage &p = i->picture();
                s += QStringLiteral(" picture %1x%2 %3")
                         .arg(p.width())
                         .arg(p.height())
                         .arg(p.isNull() ? 0 : qHashBits(p.constBits(), size_t(p.sizeInBytes())))
                         .toStdString();
            }
            state[c->objectName()] = s;
        }
        return state;
    }

    // What the rows show after a refresh that writes and lays out every row: one that
    // follows a change of a control.
    std::map<QString, std::string> shownAfterAFullRefresh() {
        // Row 1 is drive C. The hint is not put back here because the refresh has to write it
        // anew; if "changed" stayed, the caller's comparison would report it.
        label(row::LSize, 1)->setHint(QStringLiteral("changed"));
        refresh();
        return shown(form);
    }
};

// Where two states differ, for a failure message.
std::string firstDifference(const std::map<QString, std::string> &a,
                            const std::map<QString, std::string> &b) {
    // Walks the first state in name order and stops at the first control that is absent from the
    // second or differs there. An empty result means the states are equal, which is what the tests
    // compare against.
    for (const auto &[name, state] : a) {
        const auto it = b.find(name);
        if (it == b.end())
            return name.toStdString() + " missing";
        if (it->second != state)
            return name.toStdString() + ": " + state + "  vs  " + it->second;
    }
    // Every name in the first state has been found in the second by now, so a difference in size
    // can only mean that the second holds extra controls.
    return a.size() == b.size() ? std::string() : "other controls";
}

TEST_F(IdleRefresh, AnUnchangedRefreshSetsAndRepaintsNothing) {
    struct Settings {
        bool showBar, showIcon;
        int mode;
        std::uint8_t unit;
    };
    // Between them the cases use label modes 1 to 3 and size units 1 to 4, with the bar off in one
    // and the type icon off in another.
    const Settings cases[] = {
        {true, true, 1, 1}, {true, true, 2, 3}, {false, true, 3, 4}, {true, false, 1, 2}};
    for (const Settings &c : cases) {
        // The unit is cast to int because a stream would print a std::uint8_t as a character.
        SCOPED_TRACE(::testing::Message() << "bar " << c.showBar << " icon " << c.showIcon
                                          << " mode " << c.mode << " unit " << int(c.unit));
        model.settings.ShowBar = c.showBar;
        model.settings.ShowTypeIcon = c.showIcon;
        model.settings.LabelMode = c.mode;
        model.settings.SizeUnit = c.unit;
        strip->hides();
        refresh();
        refresh(); // a label filled by the first scan is placed by this pass

        // Created only after the two settling refreshes, so the events caused by the new settings
        // are not counted. From here on the drives and settings stay the same, and three refreshes
        // must leave the list empty.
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
    // The underscore belongs to the suffix: H is row 6, and "_6" does not match the controls of
    // row 16, which end in "_16".
    const QString suffix = QStringLiteral("_%1").arg(h);
    // The second size is a single byte above the first and must still be painted; the third drops
    // to 100 bytes, which changes the length of the text as well as the bar.
    for (const std::uint64_t free : {3'100'000'000ull, 3'100'000'001ull, 100ull}) {
        volumes.drives['H'].space = FreeSpace{free, 8'000'000'000ull};
        // A new recorder for each size, so the counts start from zero and the check for exactly
        // one paint holds for this refresh alone.
        WidgetEvents events(&form);
        refresh();
        EXPECT_GE(events.paints[rowName(row::LSize, h)], 1) << free << ": the new size not shown";
        for (const auto &[name, count] : events.paints) {
            // Widgets without an object name are let through, since the check is about the named
            // controls of other rows.
            EXPECT_TRUE(name.endsWith(suffix) || name.isEmpty())
                << free << ": " << name.toStdString() << " repainted";
            EXPECT_EQ(count, 1) << free << ": " << name.toStdString() << " painted again";
        }
    }
}

TEST_F(IdleRefresh, RefreshesThatFindNothingChangedWriteNoRowAndLayOutNothing) {
    model.settings.LabelMode = 2;
    refresh();
    refresh();
    // Both counters run on from the refreshes above, so the checks compare against these starting
    // values and not against zero.
    const int written = strip->scan().rowsWritten();
    const int idle = strip->idleLayoutPasses();
    for (int tick = 0; tick < 3; ++tick)
        refresh();
    EXPECT_EQ(strip->scan().rowsWritten(), written);
    // Each of the three refreshes adds one idle pass, while the number of rows written stays where
    // it was.
    EXPECT_EQ(strip->idleLayoutPasses(), idle + 3);

    volumes.drives['H'].space = FreeSpace{3'100'000'000ull, 8'000'000'000ull};
    refresh();
    EXPECT_EQ(strip->scan().rowsWritten(), written + 1) << "only the changed drive's row";
    // The refresh that found H changed did real layout work, so the idle count stays at three
    // above its start while the written count rises by one.
    EXPECT_EQ(strip->idleLayoutPasses(), idle + 3) << "its new size is laid out";
}

// Whatever changes a row's controls between refreshes, the next refresh writes and lays out
// the rows again, as if no refresh had ever been skipped.
TEST_F(IdleRefresh, ControlsChangedBetweenRefreshesAreSetRightByTheNext) {
    // In mode 1 the label is shown and aligned right, so aligning it left or moving it below is a
    // real change that the refresh has to undo.
    model.settings.LabelMode = 1;
    refresh();
    refresh();
    // Taken once and used for every case: each refresh must bring the whole window back to this
    // same state. A change that is not undone therefore makes the later cases fail too.
    const std::map<QString, std::string> before = shown(form);
    const int h = slotOf('H'), j = slotOf('J'); // J is unreadable: its label is hidden
    const struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"size text", [&] { label(row::LSize, h)->setText(QStringLiteral("9")); }},
        {"unit letter", [&] { label(row::LSizeByte, h)->setText(QStringLiteral("x")); }},
        {"size hint", [&] { label(row::LSize, h)->setHint(QStringLiteral("x")); }},
        {"label text", [&] { label(row::LLabel, h)->setText(QStringLiteral("Other")); }},
        {"label colour", [&] { label(row::LLabel, h)->setFontColor(Qt::red); }},
        {"label alignment", [&] { label(row::LLabel, h)->setAlignment(Qt::AlignLeft); }},
        {"label moved", [&] { label(row::LLabel, h)->move(5, label(row::LLabel, h)->y()); }},
        {"hidden label moved", [&] { label(row::LLabel, j)->move(5, label(row::LLabel, j)->y()); }},
        {"letter disabled", [&] { label(row::NameDisk, h)->setEnabled(false); }},
        {"bar hidden", [&] { image(row::Im, h)->hide(); }},
        {"bar painted over", [&] { image(row::Im, h)->Rectangle(0, 0, 20, 5); }},
        {"type picture",
         [&] { image(row::ImType, h)->setPicture(QImage(4, 4, QImage::Format_RGB32)); }},
        {"type icon hidden", [&] { image(row::ImType, h)->hide(); }},
        {"CD icon shown", [&] { image(row::ImCD, h)->show(); }},
        {"CD hint", [&] { image(row::ImCD, slotOf('E'))->setHint(QString()); }},
        {"shadow shown on an unreadable row", [&] { label(row::LSizeShad, j)->show(); }},
    };
    for (const auto &c : cases) {
        c.change();
        refresh();
        EXPECT_EQ(firstDifference(before, shown(form)), "") << c.what;
    }
}

// What the rows are made from may change with no control changing: the next refresh shows it.
TEST_F(IdleRefresh, ANewStoredLabelSettingOrSeparatorIsShownByTheNextRefresh) {
    model.settings.LabelMode = 1;
    const int h = slotOf('H');
    // The cases build on one another, as no setting is put back. The order matters: the bar's
    // colours are tried while bars are still shown, and label mode 3 and the switches that remove
    // bars and icons come afterwards.
    const struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"stored label", [&] { model.label(h) = QStringLiteral("Photos"); }},
        {"stored label cleared", [&] { model.label(h) = QStringLiteral("-"); }},
        {"size unit", [&] { model.settings.SizeUnit = 2; }},
        {"free colour", [&] { model.settings.FreeColor = clRed; }},
        {"used colour", [&] { model.settings.UsedColor = clYellow; }},
        {"border colour", [&] { model.settings.BorderColor = clNavy; }},
        {"digits colour", [&] { model.settings.DigitsColor = clRed; }},
        {"label colour", [&] { model.settings.LabelColor = clBlue; }},
        {"label mode", [&] { model.settings.LabelMode = 2; }},
        {"labels hidden", [&] { model.settings.LabelMode = 3; }},
        {"no bars", [&] { model.settings.ShowBar = false; }},
        {"no type icons", [&] { model.settings.ShowTypeIcon = false; }},
        {"separators",
         [&] {
             // Separators are held by the scan, not by the model's settings, so this change
             // reaches the refresh by a different way from those above.
             strip->scan().setSeparators({QStringLiteral(","), QStringLiteral(" ")});
         }},
    };
    refresh();
    refresh();
    for (const auto &c : cases) {
        const std::map<QString, std::string> before = shown(form);
        c.change();
        refresh();
        const std::map<QString, std::string> after = shown(form);
        // Guards the next check: if the change had no visible effect, agreeing with a full refresh
        // would prove nothing.
        EXPECT_NE(firstDifference(before, after), "") << c.what << ": nothing changed";
        // The state after the ordinary refresh is already saved, because the full refresh
        // overwrites the rows. Both must agree in every control.
        EXPECT_EQ(firstDifference(shownAfterAFullRefresh(), after), "") << c.what;
    }
}

// A bar click rescans its row alone. Should the drive then read again as the last full scan
// found it, the next refresh still shows that, not what the click wrote.
TEST_F(IdleRefresh, ARowRescannedByAClickIsWrittenByTheNextRefresh) {
    const int h = slotOf('H');
    refresh();
    refresh();
    const QString before = label(row::LSize, h)->text();
    // A copy, since the drive's entry is overwritten on the next line and has to be restored
    // exactly later.
    const FreeSpace was = *volumes.drives['H'].space;
    volumes.drives['H'].space = FreeSpace{100, 8'000'000'000ull};
    strip->Im_Click(image(row::Im, h));
    // The click must have put the 100 bytes on the row; otherwise the last check would pass
    // without the refresh writing anything.
    ASSERT_NE(label(row::LSize, h)->text(), before);
    strip->hides(); // a pass in between, as a window event runs one
    // The drive now reads 3,000,000,000 bytes free again, equal to the last full scan, while the
    // row still shows 100. Comparing scans alone would find nothing to do.
    volumes.drives['H'].space = was;
    refresh();
    EXPECT_EQ(label(row::LSize, h)->text(), before);
}

} // namespace
