#include "strip/DriveWatch.h"

#include <QSocketNotifier>

namespace dravik {

DriveWatch::DriveWatch(volumes::VolumeQueries &volumes, std::function<bool()> onDesktop,
                       std::function<void()> refresh)
    : volumes_(volumes), onDesktop_(std::move(onDesktop)), refresh_(std::move(refresh)) {
    quiet_.setSingleShot(true);
    quiet_.setTimerType(Qt::PreciseTimer); // a coarse timer may end it early
    quiet_.setInterval(kQuietTime);
    QObject::connect(&quiet_, &QTimer::timeout, [this] { quietTimeOver(); });
    if (const std::intptr_t handle = volumes_.changeHandle(); handle >= 0) {
        notifier_ =
            std::make_unique<QSocketNotifier>(static_cast<qintptr>(handle), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { changed(); });
    }
}

DriveWatch::~DriveWatch() = default;

void DriveWatch::changed() {
    // Taken in first, always: the handle stays readable until it is.
    if (!volumes_.takeChanges() || !onDesktop_())
        return;
    if (quiet_.isActive())
        pending_ = true;
    else
        run();
}

void DriveWatch::run() {
    pending_ = false;
    // Started before the refresh: changes told while it lets events run wait for its end.
    quiet_.start();
    refresh_();
}

void DriveWatch::quietTimeOver() {
    if (pending_ && onDesktop_())
        run();
    pending_ = false;
}

} // namespace dravik
