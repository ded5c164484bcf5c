/*
 * Checks the corner arithmetic on plain rectangles, without opening a window. Each entry in the
 * value list gives a work area and the two points expected for one fixed window size, and a single
 * parameterised test compares both. The entries move and shrink the work area to show that its
 * origin counts as well as its size.
 */
#include "window/Placement.h"

#include <gtest/gtest.h>

namespace {

struct CornerCase {
    const char *name;
    QRect workArea;
    QPoint topRight;
    QPoint bottomRight;
};

class PlacementTest : public ::testing::TestWithParam<CornerCase> {};

const QSize kWindow(422, 354);

TEST_P(PlacementTest, CornersSitInTheWorkArea) {
    const CornerCase &c = GetParam();
    // For the panel at the left, x is 40 + 1880 - 422 = 1498. Nothing is clamped: a 400 by 300
    // screen gives 400 - 422 = -22 and, for the lower corner, 300 - 354 = -54.
    EXPECT_EQ(dravik::topRightCorner(c.workArea, kWindow), c.topRight);
    EXPECT_EQ(dravik::bottomRightCorner(c.workArea, kWindow), c.bottomRight);
    // The window touches the work area's right edge exactly.
    EXPECT_EQ(QRect(dravik::topRightCorner(c.workArea, kWindow), kWindow).right(),
              c.workArea.right());
}

INSTANTIATE_TEST_SUITE_P(
    WorkAreas, PlacementTest,
    ::testing::Values(
        CornerCase{"whole_screen", QRect(0, 0, 1920, 1080), QPoint(1498, 0), QPoint(1498, 726)},
        CornerCase{"panel_at_bottom", QRect(0, 0, 1920, 1040), QPoint(1498, 0), QPoint(1498, 686)},
        // The width alone would give 1458: 40 pixels short of the corner.
        CornerCase{"panel_at_left", QRect(40, 0, 1880, 1080), QPoint(1498, 0), QPoint(1498, 726)},
        CornerCase{"panel_at_top", QRect(0, 30, 1920, 1050), QPoint(1498, 30), QPoint(1498, 726)},
        CornerCase{"panel_at_right", QRect(0, 0, 1880, 1080), QPoint(1458, 0), QPoint(1458, 726)},
        // Primary screen right of another one: the width alone would land on the other screen.
        CornerCase{"primary_not_at_x0", QRect(1280, 0, 1920, 1080), QPoint(2778, 0),
                   QPoint(2778, 726)},
        CornerCase{"primary_left_of_origin", QRect(-1920, 0, 1920, 1080), QPoint(-422, 0),
                   QPoint(-422, 726)},
        CornerCase{"primary_below_another", QRect(0, 1080, 1920, 1050), QPoint(1498, 1080),
                   QPoint(1498, 1776)},
        CornerCase{"screen_smaller_than_window", QRect(0, 0, 400, 300), QPoint(-22, 0),
                   QPoint(-22, -54)}),
    [](const ::testing::TestParamInfo<CornerCase> &param) {
        // Becomes part of the test's name, so the names must be unique and free of blanks.
        return std::string(param.param.name);
    });

} // namespace
