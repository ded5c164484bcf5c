#pragma once
// Runs a refresh as soon as the volume layer tells that the drives may have changed (a stick
// mounted, a share unmounted), whatever the refresh period. A burst of changes runs at most
// one refresh per quiet time: the first at once, one more at its end for whatever came
// meanwhile. While the strip is not on the desktop nothing runs: the layer keeps the change
// for the refresh that showing the window runs.
#include "platform/volumes/VolumeQueries.h"

#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace dravik {

class DriveWatch {
public:
    static constexpr std::chrono::milliseconds kQuietTime{100};

    DriveWatch(volumes::VolumeQueries &volumes, std::function<bool()> onDesktop,
               std::function<void()> refresh);
    ~DriveWatch();
    DriveWatch(const DriveWatch &) = delete;
    DriveWatch &operator=(const DriveWatch &) = delete;

    // Whether the layer can tell of changes at all (else only the period refreshes).
    bool watching() const { return notifier_ != nullptr; }

private:
    void changed();
    void run();
    void quietTimeOver();

    volumes::VolumeQueries &volumes_;
    std::function<bool()> onDesktop_;
    std::function<void()> refresh_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer quiet_;
    bool pending_ = false; // a change came during the quiet time
};

} // namespace dravik
