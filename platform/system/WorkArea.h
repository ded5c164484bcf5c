#pragma once
// The work area as the window manager keeps it: the part of a monitor that its panels leave
// free. Qt 6.4 reports each monitor's whole area as free whenever there is more than one.
// In the screen's own pixels.
#include <optional>
#include <vector>

namespace dravik {

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenArea &) const = default;
};

// What a panel keeps to itself along the edges of the whole screen: a strip as thick as each
// edge's number, over the range along that edge (first and last pixel, as the window
// manager's strut says).
struct PanelStrut {
    int left = 0, right = 0, top = 0, bottom = 0;
    int leftStartY = 0, leftEndY = 0, rightStartY = 0, rightEndY = 0;
    int topStartX = 0, topEndX = 0, bottomStartX = 0, bottomEndX = 0;
};

// The monitor within the manager's work area (where it gives one that meets the monitor),
// less every panel strip that lies on the monitor, each cut off at the monitor's edge it
// stands against. The manager's single work area cannot tell a panel at an edge between two
// monitors; the struts can.
ScreenArea monitorWorkArea(const ScreenArea &monitor, const ScreenArea &screen,
                           const std::optional<ScreenArea> &managerWorkArea,
                           const std::vector<PanelStrut> &struts);

// The same asked of the running window manager for a monitor; none where no manager tells
// (not an X11 session, or a manager that keeps no _NET_WORKAREA).
std::optional<ScreenArea> windowManagerWorkArea(const ScreenArea &monitor);

} // namespace dravik
