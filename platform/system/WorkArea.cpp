/*
 * Works on boxes with exclusive right and bottom edges, so neighbours that only touch share no
 * pixel. The monitor becomes a box, is cut to the manager's area, then is narrowed strut by strut
 * and turned back into position and size. Nothing is kept between calls.
 */
#include "platform/system/WorkArea.h"

#include <algorithm>

namespace dravik {

namespace {

struct Box {
    int left, top, right, bottom; // right and bottom one past the last pixel
    bool empty() const { return right <= left || bottom <= top; }
};

Box boxOf(const ScreenArea &a) { return {a.x, a.y, a.x + a.width, a.y + a.height}; }

// Boxes that lie apart give a result with crossed edges, which empty() reports, so callers must
// test it before using the edges.
Box meet(const Box &a, const Box &b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

} // namespace

ScreenArea monitorWorkArea(const ScreenArea &monitor, const ScreenArea &screen,
                           const std::optional<ScreenArea> &managerWorkArea,
                           const std::vector<PanelStrut> &struts) {
    Box area = boxOf(monitor);
    if (managerWorkArea) {
        const Box within = meet(area, boxOf(*managerWorkArea));
        // An area that misses this monitor is ignored; taking it would leave an empty box that no
        // strip could meet.
        if (!within.empty())
            area = within;
    }
    const Box whole = boxOf(screen);
    for (const PanelStrut &s : struts) {
        // Each strip in the screen's coordinates; one that meets the monitor trims its edge.
        if (s.top > 0) {
            // The last pixel is inclusive, hence the +1: a range of 0 to 1919 ends at 1920 and
            // misses a monitor starting there.
            const Box strip{s.topStartX, whole.top, s.topEndX + 1, whole.top + s.top};
            if (!meet(strip, area).empty())
                area.top = std::max(area.top, strip.bottom);
        }
        if (s.bottom > 0) {
            // Thickness counts from the screen's edge, not the monitor's: 40 on a screen 1080 high
            // puts the strip's top at 1040.
            const Box strip{s.bottomStartX, whole.bottom - s.bottom, s.bottomEndX + 1,
                            whole.bottom};
            if (!meet(strip, area).empty())
                area.bottom = std::min(area.bottom, strip.top);
        }
        if (s.left > 0) {
            const Box strip{whole.left, s.leftStartY, whole.left + s.left, s.leftEndY + 1};
            // Strips overlap rather than add up: lefts of 30 and 50 on a monitor at 0 leave 50,
            // not 80.
            if (!meet(strip, area).empty())
                area.left = std::max(area.left, strip.right);
        }
        if (s.right > 0) {
            const Box strip{whole.right - s.right, s.rightStartY, whole.right, s.rightEndY + 1};
            if (!meet(strip, area).empty())
                area.right = std::min(area.right, strip.left);
        }
    }
    if (area.empty())
        return monitor; // panels that leave nothing: the monitor rather than no room at all
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

} // namespace dravik
