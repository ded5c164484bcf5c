/*
 * Checks the layout pass that hides() runs over the 24 rows: which controls it shows, where it
 * anchors the labels, and which colours and hints it sets. The fixture fills the rows once through
 * disks(), with one readable drive and one empty optical drive. Each test then changes the model's
 * settings, calls hides() and reads the controls directly. The last test covers the order inside
 * the pass, where waiting events come before layout.
 */
#include "tests/support/StripFixture.h"

#include <QTimer>

using namespace dravik;
using namespace dravik::testing;
using volumes::FreeSpace;
using volumes::VolumeInformation;

namespace {

class Layout : public StripFixture {
protected:
    void SetUp() override {
        build();
        volumes.drives['C'] = {
            volumes::DRIVE_FIXED, VolumeInformation{"System", "ext4"}, FreeSpace{5, 10}, {}};
        volumes.drives['E'] = {volumes::DRIVE_CDROM, std::nullopt, std::nullopt, {}};
        strip->disks();
    }
    // What the pass decides for one row: six visibility flags, and whether the drive letter is
    // enabled or greyed.
    struct Visible {
        bool bar, icon, shadow, unit, label, letterEnabled, cd;
    };
    Visible visible(int n) const {
        // Uses isHidden(), the control's own flag, because isVisible() would be false for every
        // control while the window itself is not shown.
        return {!image(row::Im, n)->isHidden(),        !image(row::ImType, n)->isHidden(),
                !label(row::LSizeShad, n)->isHidden(), !label(row::LSizeByte, n)->isHidden(),
                !label(row::LLabel, n)->isHidden(),    label(row::NameDisk, n)->isEnabled(),
                !image(row::ImCD, n)->isHidden()};
    }
    // Compares field by field, so a failure names the control that is wrong instead of only saying
    // that the rows differ.
    static void expectVisible(const Visible &v, const Visible &e, const char *what) {
        EXPECT_EQ(v.bar, e.bar) << what;
        EXPECT_EQ(v.icon, e.icon) << what;
        EXPECT_EQ(v.shadow, e.shadow) << what;
        EXPECT_EQ(v.unit, e.unit) << what;
        EXPECT_EQ(v.label, e.label) << what;
        EXPECT_EQ(v.letterEnabled, e.letterEnabled) << what;
        EXPECT_EQ(v.cd, e.cd) << what;
    }
};

} // namespace

TEST_F(Layout, ShowsAPresentRowAndReducesOthersToTheirGreyedLetter) {
    const struct {
        bool showBar, showIcon;
        int mode;
    } cases[] = {{true, true, 1}, {false, true, 2}, {true, false, 1}, {false, false, 3}};
    for (const auto &c : cases) {
        model.settings.ShowBar = c.showBar;
        model.settings.ShowTypeIcon = c.showIcon;
        model.settings.LabelMode = c.mode;
        strip->hides();
        expectVisible(visible(slotOf('C')),
                      {c.showBar, c.showIcon, true, true, c.mode != 3, true, false}, "present");
        // The bar and type icon stay hidden here even in the cases that switch them on; only the
        // CD icon is left.
        expectVisible(visible(slotOf('E')), {false, false, false, false, false, false, true},
                      "optical, no disc");
        expectVisible(visible(slotOf('Z')), {false, false, false, false, false, false, false},
                      "absent");
        EXPECT_FALSE(label(row::LSize, slotOf('Z'))->isHidden())
            << "the size text keeps its visibility";
    }
}

TEST_F(Layout, LabelModesAnchorTheLabel) {
    const int blank = advance(" ", false);
    const int c = slotOf('C');
    FrameworkLabel *l = label(row::LLabel, c);
    model.settings.LabelMode = 1;
    strip->hides();
    const QRect mode1 = l->geometry();
    // Mode 1 fixes the right edge: x plus width is 240 plus one blank, however wide the text is.
    // Rows are 14 pixels apart, so C in row 1 has its top at 7.
    EXPECT_EQ(mode1, QRect(240 + blank - advance("System", false), 14 * c - 7,
                           advance("System", false), 13));
    EXPECT_EQ(l->alignment(), Qt::AlignRight);

    model.settings.LabelMode = 2;
    strip->hides();
    // Mode 2 fixes the left edge at 265 instead, and the label grows to the right.
    EXPECT_EQ(l->geometry(), QRect(265, 14 * c - 7, advance("System", false), 13));
    EXPECT_EQ(l->alignment(), Qt::AlignLeft);

    model.settings.LabelMode = 1;
    strip->hides();
    EXPECT_EQ(l->geometry(), mode1) << "1, 2 and back to 1 returns to the same place";
    strip->hides();
    EXPECT_EQ(l->geometry(), mode1) << "a second pass changes nothing";

    // A long label grows leftwards from its anchor, past the editor area.
    model.label(c) = QString(60, QLatin1Char('W'));
    strip->refresh();
    // The right edge has not moved, so all the extra width of the 60 letters went to the left.
    EXPECT_EQ(l->x() + l->width(), 240 + blank);
    EXPECT_LT(l->x(), 40);

    // Mode 3 hides every label and leaves positions alone.
    model.settings.LabelMode = 3;
    const QRect before = l->geometry();
    strip->hides();
    EXPECT_EQ(l->geometry(), before);
    for (int n = 1; n <= 24; ++n)
        EXPECT_TRUE(label(row::LLabel, n)->isHidden()) << n;
}

TEST_F(Layout, ColoursAndTheCdHintReachAllRows) {
    model.settings.DigitsColor = rgbColor(1, 2, 3);
    model.settings.LabelColor = rgbColor(4, 5, 6);
    strip->hides();
    // The letter after "Double" is U+0421, a Cyrillic capital that looks like a Latin C. Typing a
    // plain C here would make the comparison fail.
    const QString cdHint = QStringLiteral("Double") + QChar(0x0421) + "lick - Open CDROM\r" +
                           "Ctrl + DoubleClick - Close CDROM";
    for (int n = 1; n <= 24; ++n) {
        EXPECT_EQ(label(row::LSize, n)->fontColor(), QColor(1, 2, 3)) << n;
        EXPECT_EQ(label(row::LLabel, n)->fontColor(), QColor(4, 5, 6)) << n;
        EXPECT_EQ(image(row::ImCD, n)->hint(), cdHint) << n;
        // "Double" takes six bytes, so bytes 6 and 7 hold that letter, which UTF-8 encodes as D0
        // A1.
        EXPECT_EQ(image(row::ImCD, n)->hint().toUtf8().mid(6, 2), QByteArray("\xD0\xA1"));
    }
}

// A handler that runs inside the pass (here one that changes a colour) must see its change
// applied by the same pass: the pending events run before the rows are laid out.
TEST_F(Layout, LetsPendingEventsRunFirst) {
    model.settings.DigitsColor = rgbColor(1, 2, 3);
    strip->hides();
    // A zero timer fires only when events are processed, so the new colour can reach the rows only
    // if the next hides() runs the event loop before it reads the settings.
    QTimer::singleShot(0, [&] { model.settings.DigitsColor = rgbColor(7, 8, 9); });
    strip->hides();
    for (int n = 1; n <= 24; ++n)
        EXPECT_EQ(label(row::LSize, n)->fontColor(), QColor(7, 8, 9)) << n;
}
