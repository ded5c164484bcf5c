// The work area of a monitor from the window manager's work area and the panels' struts.
#include "platform/system/WorkArea.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

// Two monitors side by side, the primary at the left; the screen is their bounding box.
constexpr ScreenArea Primary{0, 0, 1280, 800};
// The width is the primary's 1280 plus 1024 for the secondary. That monitor is only 768 high, so
// the bottom 32 rows of the screen on its side belong to no monitor.
constexpr ScreenArea Screen{0, 0, 2304, 800};

// Start and end are both inclusive, so 0 to 1279 spans the whole primary and 1280 to 2303 just the
// other monitor.
PanelStrut top(int height, int startX, int endX) {
    PanelStrut s;
    s.top = height;
    s.topStartX = startX;
    s.topEndX = endX;
    return s;
}
PanelStrut bottom(int height, int startX, int endX) {
    PanelStrut s;
    s.bottom = height;
    s.bottomStartX = startX;
    s.bottomEndX = endX;
    return s;
}
// The width counts from the right edge of the screen, not of a monitor. A 40-pixel panel at the
// primary's right edge therefore has to include the secondary's 1024 columns: 2304 - 1064 leaves
// 1240.
PanelStrut right(int width, int startY, int endY) {
    PanelStrut s;
    s.right = width;
    s.rightStartY = startY;
    s.rightEndY = endY;
    return s;
}
PanelStrut left(int width, int startY, int endY) {
    PanelStrut s;
    s.left = width;
    s.leftStartY = startY;
    s.leftEndY = endY;
    return s;
}

// Struts and the manager's area both narrow the monitor, and either may be absent. Panels of 30
// and 24 rows leave 800 - 54 = 746. Where nothing would be left, as with two 500-row panels on 800
// rows or a manager's area beside the monitor, the whole monitor is expected, not an empty area.
TEST(MonitorWorkArea, LeavesOutThePanelsOnTheMonitorOnly) {
    const struct {
        const char *what;
        ScreenArea monitor, screen;
        std::optional<ScreenArea> manager;
        std::vector<PanelStrut> struts;
        ScreenArea expected;
    } cases[] = {
        {"one monitor, a panel at the left",
         {0, 0, 1280, 800},
         {0, 0, 1280, 800},
         ScreenArea{48, 0, 1232, 800},
         {left(48, 0, 799)},
         {48, 0, 1232, 800}},
        {"a panel at the top of the primary",
         Primary,
         Screen,
         ScreenArea{0, 30, 2304, 770},
         {top(30, 0, 1279)},
         {0, 30, 1280, 770}},
        {"the same without the manager's area",
         Primary,
         Screen,
         std::nullopt,
         {top(30, 0, 1279)},
         {0, 30, 1280, 770}},
        {"panels at the top and the bottom of the primary",
         Primary,
         Screen,
         ScreenArea{0, 30, 2304, 746},
         {top(30, 0, 1279), bottom(24, 0, 1279)},
         {0, 30, 1280, 746}},
        {"a panel at the top of the other monitor only",
         Primary,
         Screen,
         ScreenArea{0, 0, 2304, 800},
         {top(30, 1280, 2303)},
         {0, 0, 1280, 800}},
        {"a panel at the edge between the monitors",
         Primary,
         Screen,
         ScreenArea{0, 0, 2304, 800},
         {right(1024 + 40, 0, 799)},
         {0, 0, 1240, 800}},
        {"the secondary with a panel at its top",
         {1280, 0, 1024, 768},
         Screen,
         ScreenArea{0, 0, 2304, 800},
         {top(30, 1280, 2303)},
         {1280, 30, 1024, 738}},
        {"a manager's area that misses the monitor",
         Primary,
         Screen,
         ScreenArea{1280, 0, 1024, 768},
         {},
         Primary},
        {"panels that leave nothing",
         Primary,
         Screen,
         std::nullopt,
         {top(500, 0, 1279), bottom(500, 0, 1279)},
         Primary},
    };
    for (const auto &c : cases) {
        const ScreenArea got = monitorWorkArea(c.monitor, c.screen, c.manager, c.struts);
        // A mismatch does not end the loop, so the label is what tells the failing rows apart.
        EXPECT_EQ(got, c.expected)
            << c.what << ": got " << got.x << "," << got.y << " " << got.width << "x" << got.height;
    }
}

} // namespace
} // namespace dravik
