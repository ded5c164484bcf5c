/*
 * Where the volume layer keeps the period, changes of Timer1 reach update, which queues a single
 * apply on the event loop to silence the timer and hand the layer its period.
 */
#include "app/RefreshClock.h"

#include <QAbstractEventDispatcher>

namespace dravik {

RefreshClock::RefreshClock(QTimer &timer1, volumes::VolumeQueries &volumes,
                           std::function<bool()> onDesktop)
    : timer1_(timer1), volumes_(volumes), onDesktop_(std::move(onDesktop)) {
    if (!keptByVolumes())
        return;
    activeChanged_ = timer1_.bindableActive().addNotifier([this] { update(); });
    intervalChanged_ = timer1_.bindableInterval().addNotifier([this] { update(); });
    update();
}

void RefreshClock::update() {
    if (!keptByVolumes() || queued_)
        return;
    queued_ = true;
    QTimer::singleShot(0, &timer1_, [this] { apply(); });
}

void RefreshClock::apply() {
    queued_ = false;
    const bool running = timer1_.isActive();
    // Timer1 keeps its id, and so stays active with its interval, but the event loop no
    // longer wakes for it.
    if (running)
        if (QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance(timer1_.thread()))
            loop->unregisterTimer(timer1_.timerId());
    const std::chrono::milliseconds period(running && onDesktop_() ? timer1_.interval() : 0);
    // Compared only after the timer is unregistered, as a restart with the same interval registers
    // it again. told_ begins at -1, so the first pass reports even a zero period.
    if (period == told_)
        return;
    told_ = period;
    volumes_.setPeriod(period);
}

} // namespace dravik
