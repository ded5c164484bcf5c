// The Setup panel's holders: found by name where the design puts them, hidden at start, and
// each mirror showing its setting.
#define QTEST_QPA_MOUSE_HANDLING
#include "settings/SetupPanel.h"

#include "platform/widgets/Colors.h"

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace dravik::test {
namespace {

// Each test gets its own window and panel, so a setting changed in one test never reaches another.
class SetupPanelTest : public ::testing::Test {
protected:
    SetupPanelTest() : panel(&window) { window.resize(422, 354); }
    // Searches all descendants of the window by object name and returns null unless a child has
    // both that name and type T. An edit box therefore has to be asked for as QLineEdit, since the
    // default type is Panel.
    template <typename T = Panel>
    T *find(const char *name) {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
    // Must stay declared before panel: members are built in declaration order and destroyed in
    // reverse, and panel is constructed with this window.
    QWidget window;
    SetupPanel panel;
};

// One expected holder; geometry is relative to the named parent, not to the window.
struct Placement {
    const char *name;
    const char *parent;
    QRect geometry;
};

TEST_F(SetupPanelTest, HoldersSitWhereTheDesignPutsThem) {
    // The rows tile without gaps: Panel12 is 108 wide and Panel13 starts at 108 with 109, together
    // the 217 of Panel14. Each outer layer is inset by 2 on every side, so 236 by 305 becomes 232
    // by 301, then 228 by 297.
    const Placement placements[] = {
        {"Panel6", "Panel5", {2, 2, 232, 301}},    {"Panel7", "Panel6", {2, 2, 228, 297}},
        {"Panel8", "Panel7", {160, 56, 65, 14}},   {"Panel9", "Panel7", {160, 70, 65, 14}},
        {"Panel10", "Panel7", {160, 84, 65, 14}},  {"Panel11", "Panel7", {160, 98, 65, 14}},
        {"Panel20", "Panel7", {160, 112, 65, 14}}, {"Panel14", "Panel7", {9, 147, 217, 14}},
        {"Panel12", "Panel14", {0, 0, 108, 14}},   {"Panel13", "Panel14", {108, 0, 109, 14}},
        {"Panel15", "Panel7", {176, 165, 50, 18}}, {"Panel16", "Panel7", {176, 183, 50, 18}},
        {"Panel17", "Panel7", {176, 201, 50, 18}},
    };
    for (const Placement &pl : placements) {
        Panel *p = find(pl.name);
        // ASSERT leaves the test here because the next lines dereference p.
        ASSERT_NE(p, nullptr) << pl.name;
        EXPECT_EQ(p->parentWidget()->objectName(), pl.parent) << pl.name;
        EXPECT_EQ(p->geometry(), pl.geometry) << pl.name;
    }
    auto *edit = find<QLineEdit>("Edit1");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit, panel.Edit1());
    EXPECT_EQ(edit->parentWidget(), panel.Panel7());
    EXPECT_EQ(edit->geometry(), QRect(176, 35, 33, 19));
    EXPECT_EQ(edit->text(), "10");

    Panel *outer = find("Panel5");
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->parentWidget(), &window);
    EXPECT_EQ(outer->size(), QSize(236, 305));
    // A child of an unshown window is never visible, so the window has to be shown before the
    // check below can prove that Panel5 was hidden explicitly.
    window.show();
    EXPECT_FALSE(outer->isVisible());
    EXPECT_EQ(find("Panel6")->color(), clMaroon);
    EXPECT_EQ(find("Panel7")->color(), clBlue);
    EXPECT_EQ(find("Panel12")->caption(), "free space");
    EXPECT_EQ(find("Panel13")->caption(), "used space");
}

TEST_F(SetupPanelTest, MirrorsShowTheirSetting) {
    // The empty entry at index 0 lets the unit number, which starts at 1, serve directly as the
    // index.
    const char *captions[] = {"", "byte", "Kbyt", "Mbyt", "Gbyt"};
    for (int unit = 1; unit <= 4; ++unit) {
        panel.setUnit(unit);
        EXPECT_EQ(panel.Panel15()->caption(), captions[unit]);
    }
    // A unit outside 1 to 4 falls back to bytes. The loop left "Gbyt" showing, so this also proves
    // that the caption is rewritten, not just kept.
    panel.setUnit(9);
    EXPECT_EQ(panel.Panel15()->caption(), "byte");

    panel.setShowTypeIcon(false);
    EXPECT_EQ(panel.Panel16()->caption(), "Hide");
    EXPECT_EQ(panel.Panel16()->color(), clRed);
    EXPECT_EQ(panel.Panel17()->caption(), "Show"); // the other switch is untouched
    panel.setShowTypeIcon(true);
    EXPECT_EQ(panel.Panel16()->caption(), "Show");
    EXPECT_EQ(panel.Panel16()->color(), clBlue);
    panel.setShowBar(false);
    EXPECT_EQ(panel.Panel17()->caption(), "Hide");
    EXPECT_EQ(panel.Panel17()->color(), clRed);

    // The halves swap places but keep their widths, so the boundary moves from 108 to 109 and the
    // pair still fills 217.
    panel.setBarDirection(true);
    EXPECT_EQ(panel.Panel13()->geometry(), QRect(0, 0, 109, 14));
    EXPECT_EQ(panel.Panel12()->geometry(), QRect(109, 0, 108, 14));
    panel.setBarDirection(false);
    EXPECT_EQ(panel.Panel12()->geometry(), QRect(0, 0, 108, 14));
    EXPECT_EQ(panel.Panel13()->geometry(), QRect(108, 0, 109, 14));
}

// Where the caption's ink lies inside a panel: the leftmost and rightmost columns, inside the
// bevel, holding anything but the fill colour.
std::pair<int, int> inkColumns(Panel *p) {
    // grab() renders the widget even though these tests never show the window.
    const QImage img = p->grab().toImage();
    const QColor fill = toQColor(p->color());
    // These starting values survive when no ink is found, so a blank panel returns its width and
    // -1; callers test for second being -1.
    int first = img.width(), last = -1;
    for (int x = 1; x < img.width() - 1; ++x)
        for (int y = 1; y < img.height() - 1; ++y)
            if (img.pixelColor(x, y) != fill) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(SetupPanelTest, LabelSwatchPaintsItsModeAndColour) {
    Panel *swatch = panel.Panel20();
    panel.setLabelMode(1);
    const auto right = inkColumns(swatch);
    // Without ink, right.first would be the full width and the comparison with left.first would
    // pass for nothing.
    ASSERT_GE(right.second, 0) << "no caption drawn";
    panel.setLabelMode(2);
    const auto left = inkColumns(swatch);
    EXPECT_LT(left.first, right.first);
    // At a width of 65, mode 1 must reach past column 32 and mode 2 must start before column 16.
    EXPECT_GT(right.second, swatch->width() / 2);
    EXPECT_LT(left.first, swatch->width() / 4);
    panel.setLabelMode(3);
    EXPECT_EQ(inkColumns(swatch).second, -1);
    EXPECT_EQ(swatch->alignment(), Panel::Alignment::Center);

    // The fill is the colour itself, inside the lowered bevel.
    swatch->setColor(rgbColor(12, 34, 56));
    // Mode 3 is still set, so no caption can cover the centre pixel at (32, 7) that is sampled
    // here.
    const QImage img = swatch->grab().toImage();
    EXPECT_EQ(img.pixelColor(swatch->width() / 2, swatch->height() / 2), QColor(12, 34, 56));
    EXPECT_NE(img.pixelColor(0, 0), QColor(12, 34, 56));
}

TEST_F(SetupPanelTest, CaptionIsDrawnLiterally) {
    Panel *p = panel.Panel15();
    p->setCaption(QStringLiteral("&&"));
    const auto two = inkColumns(p);
    p->setCaption(QStringLiteral("&"));
    const auto one = inkColumns(p);
    ASSERT_GE(one.second, 0) << "a lone '&' must be drawn, not taken as a mnemonic";
    // Mnemonic handling would turn "&&" into one ampersand and swallow a single one. Comparing the
    // width of the ink, not its position, keeps the check independent of alignment.
    EXPECT_GT(two.second - two.first, one.second - one.first);
}

TEST_F(SetupPanelTest, PanelReportsClicksAndDoubleClicks) {
    window.show();
    // Panel5 starts hidden, and its children can't take mouse input through the window until it is
    // shown too.
    panel.Panel5()->show();
    Panel *p = panel.Panel8();
    QSignalSpy clicks(p, &Panel::clicked);
    QSignalSpy doubles(p, &Panel::doubleClicked);
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseClick(p, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    QTest::mouseDClick(p, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(doubles.count(), 1);
    // A press that ends outside the panel is no click.
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(5, 5));
    // x = 200 lies well beyond the panel's width of 65.
    QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(clicks.count(), 1 + 1); // the double click's first press counted once
}

} // namespace
} // namespace dravik::test
