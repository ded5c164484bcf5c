#pragma once
// How the stored texts become settings. The store holds text, possibly edited by hand, so
// every rule here has an answer for any input.
#include "platform/widgets/Colors.h"

#include <QString>
#include <cstdint>
#include <optional>

class QTimer;

namespace dravik {

// A kept-characters number as the framework's integer conversion reads it: an optional '-'
// followed by digits only, within 32 bits. Anything else ("1.5", "-", "--2", "") fails.
std::optional<std::int32_t> toInt32(const QString &kept);

// TypeFormat: unit 1..4; empty, unreadable or out of range gives 1 ("byte").
std::uint8_t sizeUnitFrom(const QString &typeFormat);

// ShowType / ShowSize after filtering: "0..." off, "1..." on, anything else leaves the switch
// as it is (nullopt).
std::optional<bool> showSwitchFrom(const QString &kept);

// LabelType, unfiltered: its first character "1", "2" or "3" gives that mode, anything else 1.
std::int32_t labelModeFrom(const QString &labelType);

// Color1..5: the colour, or nullopt where the default applies (empty or unreadable).
std::optional<TColor> colorFrom(const QString &stored);

// Direction: on only for exactly "1".
bool barDirectionFrom(const QString &stored);

// Trans: exactly "1" blends, other non-empty text makes the window opaque, empty leaves it.
enum class TransAction { Keep, Blend, Opaque };
TransAction transFrom(const QString &stored);

// The refresh period: what the period box shows and the timer interval in milliseconds.
// A stored period that gives no usable interval (no whole number, negative, too long for a
// millisecond timer) falls back to 10 seconds, and the box then shows "10" so that what it
// shows is what runs. 0 is kept: no periodic refresh.
struct RefreshPeriod {
    QString text;
    int intervalMs;
};
inline constexpr int DefaultPeriodSeconds = 10;
RefreshPeriod refreshPeriodFrom(const QString &updateTime);

// Stop the timer, set the interval and start it again; 0 leaves it stopped, since a 0 ms
// timer would fire without pause.
void restartTimer(QTimer &timer, int intervalMs);

} // namespace dravik
