// What the Setup panel shows around its holders, and the plain rules of its period box and
// clock.
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/FrameworkLabel.h"
#include "settings/ClockText.h"
#include "settings/PeriodEntry.h"
#include "settings/SetupPanel.h"
#include "tests/settings/SettingsFixture.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// Every listed text must exist twice under Panel7: once in its own colour at the listed position,
// and once in navy one pixel right and down.
TEST(SetupTexts, CaptionsAndValuesSitOverTheirNavyCopies) {
    QWidget window;
    SetupPanel panel(&window);
    const struct {
        const char *text;
        QPoint at;
        TColor colour;
    } texts[] = {
        {"Current Date:", {8, 4}, clAqua},
        {"Current Time:", {8, 20}, clAqua},
        {"Time period to update info:", {8, 37}, clAqua},
        {"c.", {210, 41}, clYellow},
        {"Color free percent:", {8, 56}, clAqua},
        {"Color used percent:", {8, 69}, clAqua},
        {"Color digits:", {8, 84}, clAqua},
        {"Color borders:", {8, 98}, clAqua},
        {"Color label:", {8, 112}, clAqua},
        {"Direction of displaying imaged space", {8, 132}, clAqua},
        {"Free Space - showed format:", {8, 166}, clAqua},
        {"Show image - drive type:", {8, 185}, clAqua},
        {"Show image - free/used size:", {8, 202}, clAqua},
    };
    // The search is recursive, so it also returns labels inside nested panels; the loop below
    // therefore picks by text and not by order.
    const auto labels = panel.Panel7()->findChildren<FrameworkLabel *>();
    for (const auto &t : texts) {
        FrameworkLabel *front = nullptr, *copy = nullptr;
        for (FrameworkLabel *l : labels) {
            // Among labels with the same text, colour alone tells the pair apart: navy is the
            // copy, anything else is the front.
            if (l->text() != QLatin1String(t.text))
                continue;
            (l->fontColor() == toQColor(clNavy) ? copy : front) = l;
        }
        // Both pointers stay null when no label matches, so the test must stop before they are
        // dereferenced.
        ASSERT_NE(front, nullptr) << t.text;
        ASSERT_NE(copy, nullptr) << t.text;
        EXPECT_EQ(front->pos(), t.at) << t.text;
        EXPECT_EQ(front->fontColor(), toQColor(t.colour)) << t.text;
        EXPECT_EQ(copy->pos(), t.at + QPoint(1, 1)) << t.text;
        EXPECT_TRUE(front->font().bold()) << t.text;
    }
    const SetupTexts &s = panel.texts();
    // The date and time keep their right edges whatever their length.
    for (const QString &date : {QStringLiteral("01.01.1900"), QStringLiteral("Wed 23 Dec 2026")}) {
        // One call has to update both labels. The two sample dates have 10 and 15 characters, so a
        // label that kept its left edge would fail the next check.
        s.Label123.setText(date);
        // QRect::right() is left + width - 1, so a field at 156 that is 65 wide ends at 220.
        EXPECT_EQ(s.Label123.front->geometry().right(), 156 + 65 - 1) << date.toStdString();
        EXPECT_EQ(s.Label123.front->y(), 4);
        EXPECT_EQ(s.Label123.shadow->geometry(), s.Label123.front->geometry().translated(1, 1));
        EXPECT_EQ(s.Label123.shadow->text(), date);
    }
    EXPECT_EQ(s.Label123.front->alignment(), Qt::AlignRight);
    // The time field ends at 221, one pixel to the right of the date field.
    EXPECT_EQ(s.Label127.front->geometry().right(), 171 + 51 - 1);
    EXPECT_EQ(s.Label127.front->y(), 20);
    EXPECT_EQ(s.version->text(), "v. 1.2");
    EXPECT_EQ(s.version->pos(), QPoint(8, 276));
    EXPECT_EQ(s.version->fontColor(), toQColor(clSilver));
    EXPECT_EQ(s.SpeedButton2->geometry(), QRect(55, 275, 121, 17));
    EXPECT_EQ(s.SpeedButton2->parentWidget(), panel.Panel7());
    // Its red caption over a navy copy one pixel lower, with no frame of its own.
    EXPECT_EQ(s.SpeedButton2->text(), "hide setup >>>");
    EXPECT_EQ(s.SpeedButton2->fontColor(), clRed);
    EXPECT_EQ(s.SpeedButton2->shadowColor(), clNavy);
    EXPECT_EQ(s.SpeedButton2->shadowOffset(), QPoint(0, 1));
    EXPECT_FALSE(s.SpeedButton2->framed());
    // As children of the two halves, these captions move along when the bar direction swaps
    // Panel12 and Panel13.
    EXPECT_EQ(s.Label157->parentWidget(), panel.Panel12());
    EXPECT_EQ(s.Label158->parentWidget(), panel.Panel13());
    EXPECT_EQ(s.Label157->fontColor(), toQColor(clLime));
    EXPECT_EQ(s.Label158->text(), "used space");
    // Self-painted controls tell screen readers what they are.
    for (Panel *p : panel.swatches()) {
        EXPECT_FALSE(p->accessibleName().isEmpty()) << p->objectName().toStdString();
        EXPECT_FALSE(p->accessibleDescription().isEmpty()) << p->objectName().toStdString();
    }
    EXPECT_FALSE(s.SpeedButton2->accessibleName().isEmpty());
}

// One row of the table below; intervalMs counts only when the outcome is Apply and is a filler 0
// otherwise.
struct PeriodCase {
    const char *what;
    const char *typed;
    PeriodEntry::Outcome outcome;
    int intervalMs;
};

// Has no body of its own; the class exists so that TEST_P and the instantiation below can refer to
// the same suite.
class PeriodEntryTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodEntryTest, ReadsTheTypedText) {
    const PeriodCase &c = GetParam();
    const PeriodEntry e = periodEntryFrom(QString::fromUtf8(c.typed));
    EXPECT_EQ(e.outcome, c.outcome);
    // Ignore and Refuse carry no interval to compare, so the check is limited to Apply.
    if (c.outcome == PeriodEntry::Outcome::Apply) {
        EXPECT_EQ(e.intervalMs, c.intervalMs);
    }
}

using O = PeriodEntry::Outcome;
// Letters and spaces are dropped, so "a1b5 s" reads as 15 and gives 15000 ms. If no digits remain
// the text is ignored, but a point or minus makes it refused. The upper limit comes from a 32-bit
// millisecond count: 2147483 seconds gives 2147483000, below 2147483647, while 2147484 would
// exceed it. Zero is valid and applies an interval of 0.
INSTANTIATE_TEST_SUITE_P(Texts, PeriodEntryTest,
                         ::testing::Values(PeriodCase{"plain", "30", O::Apply, 30000},
                                           PeriodCase{"letters around", "a1b5 s", O::Apply, 15000},
                                           PeriodCase{"zero stops", "0", O::Apply, 0},
                                           PeriodCase{"longest", "2147483", O::Apply, 2147483000},
                                           PeriodCase{"letters only", "abc", O::Ignore, 0},
                                           PeriodCase{"empty", "", O::Ignore, 0},
                                           PeriodCase{"decimal point", "1.5", O::Refuse, 0},
                                           PeriodCase{"lone minus", "-", O::Refuse, 0},
                                           PeriodCase{"negative", "-3", O::Refuse, 0},
                                           PeriodCase{"too long for a timer", "2147484", O::Refuse,
                                                      0},
                                           PeriodCase{"past 32 bits", "99999999999", O::Refuse, 0}),
                         caseName<PeriodCase>);

// The entry keeps the typed text so that the message can quote it, while the second argument is
// the interval still running: 10000 ms reads as 10 seconds, and 0 means no refresh at all.
TEST(PeriodEntry, RefusalSaysWhatStillRuns) {
    const PeriodEntry dot = periodEntryFrom(QStringLiteral("1.5"));
    EXPECT_TRUE(refusedPeriodMessage(dot, 10000).startsWith(QStringLiteral("'1.5'")));
    EXPECT_TRUE(refusedPeriodMessage(dot, 10000).contains(QStringLiteral("every 10 seconds")));
    EXPECT_TRUE(refusedPeriodMessage(dot, 0).contains(QStringLiteral("not refreshed")));
}

// The field goes together with the space that joined it to the rest, whether it stands first or
// last, and a run such as "tttt" counts as one field. Quoted literals such as 'min' stay, and a
// format without the field comes back unchanged.
TEST(ClockText, TimeZoneFieldsAreTakenOut) {
    const struct {
        const char *format;
        const char *expected;
    } cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},    {"h:mm:ss AP t", "h:mm:ss AP"},
        {"t HH:mm:ss", "HH:mm:ss"},    {"HH 'h' mm 'min' ss t", "HH 'h' mm 'min' ss"},
        {"HH:mm:ss tttt", "HH:mm:ss"}, {"HH:mm:ss", "HH:mm:ss"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withoutTimeZone(QString::fromLatin1(c.format)), c.expected) << c.format;

    // The hour may be written as 13 or 1 depending on the locale, so the loop looks for the
    // minute, 05, which does not change with a 12-hour clock.
    const QTime t(13, 5, 9);
    for (const char *name : {"en_US", "de_DE", "C", "fr_FR", "ja_JP"}) {
        const QLocale locale{QString::fromLatin1(name)};
        const QString text = longTimeText(locale, t);
        // The text must not name a zone, even where the locale's long format asks for one.
        EXPECT_FALSE(text.contains(QStringLiteral("UTC"))) << name << " " << text.toStdString();
        EXPECT_FALSE(text.isEmpty()) << name;
        EXPECT_TRUE(text.contains(QStringLiteral("05"))) << name << " " << text.toStdString();
        // Catches a space left at either end after the zone field is removed.
        EXPECT_EQ(text, text.trimmed()) << name;
    }
    // The German short format puts the day first, pads day and month to two digits and cuts the
    // year to 24.
    EXPECT_EQ(shortDateText(QLocale(QStringLiteral("de_DE")), QDate(2024, 3, 7)), "07.03.24");
}

} // namespace
} // namespace dravik::test
