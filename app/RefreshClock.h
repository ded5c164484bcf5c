#pragma once
// The refresh period where the volume layer keeps it: the layer reads the drives at Timer1's
// period and wakes the window only for a drive that changed. Timer1 still holds the period in
// force (its interval, and whether it runs), as the settings set it; it is only kept from
// ticking, since nothing is left for its tick to do. The layer is told the period at once
// whenever Timer1 starts, stops or changes its interval, and zero while the strip is not on
// the desktop, so a hidden window reads nothing.
#include "platform/volumes/VolumeQueries.h"

#include <QProperty>
#include <QTimer>
#include <chrono>
#include <functional>

namespace dravik {

class RefreshClock {
public:
    RefreshClock(QTimer &timer1, volumes::VolumeQueries &volumes, std::function<bool()> onDesktop);
    RefreshClock(const RefreshClock &) = delete;
    RefreshClock &operator=(const RefreshClock &) = delete;

    // Whether the layer keeps the period; otherwise Timer1 ticks as ever.
    bool keptByVolumes() const { return volumes_.keepsPeriod(); }
    // Timer1 or OnDesktop changed: the layer hears of it when the event loop next turns, once
    // for all that changed meanwhile.
    void update();

private:
    void apply();

    QTimer &timer1_;
    volumes::VolumeQueries &volumes_;
    std::function<bool()> onDesktop_;
    QPropertyNotifier activeChanged_, intervalChanged_;
    bool queued_ = false;
    std::chrono::milliseconds told_{-1};
};

} // namespace dravik
