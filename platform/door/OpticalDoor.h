#pragma once
// The door of an optical drive, opened or closed by the drive's own device node. A drive may
// take seconds to move its tray, or never answer at all, so a move only starts here and the
// caller never waits for it.
#include <QString>

namespace dravik {

class OpticalDoor {
public:
    enum class Move { Open, Close };

    virtual ~OpticalDoor() = default;

    // Starts moving the door of the optical drive at `device` and returns at once. False when
    // nothing was started: a move of that drive is still under way, or none can be started.
    virtual bool move(const QString &device, Move how) = 0;
};

} // namespace dravik
