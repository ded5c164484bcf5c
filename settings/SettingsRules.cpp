/*
 * Turns stored texts into typed settings without ever reporting an error: each reader returns a
 * fallback, or an empty result that leaves the choice to its caller. Numeric readers filter the
 * text through KeepNumberChars and then parse it with toInt32; the others compare characters
 * directly. No state is kept between calls.
 */
#include "settings/SettingsRules.h"

#include "model/KeepNumberChars.h"
#include "model/UnitCaptions.h"

#include <QTimer>
#include <limits>

namespace dravik {

std::optional<std::int32_t> toInt32(const QString &kept) {
    qsizetype i = 0;
    const bool negative = kept.startsWith(u'-');
    if (negative)
        i = 1;
    if (i >= kept.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < kept.size(); ++i) {
        const QChar c = kept[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // One past the 32-bit maximum passes, since -2147483648 is built up before its sign is
        // applied. Testing at every digit keeps long texts from overflowing the 64-bit value.
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // Without a '-', 2147483648 got through the loop and is refused here.
    if (value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    return std::int32_t(value);
}

std::uint8_t sizeUnitFrom(const QString &typeFormat) {
    const auto n = toInt32(KeepNumberChars(typeFormat));
    if (!n || !isSizeUnit(*n))
        return std::uint8_t(FirstSizeUnit);
    return std::uint8_t(*n);
}

// A '-' survives the callers' filtering, so "-1" gives nullopt.
std::optional<bool> showSwitchFrom(const QString &kept) {
    if (kept.isEmpty())
        return std::nullopt;
    if (kept[0] == u'0')
        return false;
    if (kept[0] == u'1')
        return true;
    return std::nullopt;
}

std::int32_t labelModeFrom(const QString &labelType) {
    if (labelType.isEmpty())
        return 1;
    const QChar c = labelType[0];
    if (c == u'2')
        return 2;
    if (c == u'3')
        return 3;
    return 1;
}

std::optional<TColor> colorFrom(const QString &stored) {
    if (stored.isEmpty())
        return std::nullopt;
    return toInt32(KeepNumberChars(stored));
}

bool barDirectionFrom(const QString &stored) { return stored == u"1"; }

TransAction transFrom(const QString &stored) {
    if (stored.isEmpty())
        return TransAction::Keep;
    // The text is compared unfiltered, so "1 " gives Opaque.
    return stored == u"1" ? TransAction::Blend : TransAction::Opaque;
}

RefreshPeriod refreshPeriodFrom(const QString &updateTime) {
    const RefreshPeriod fallback{QString::number(DefaultPeriodSeconds),
                                 DefaultPeriodSeconds * 1000};
    if (updateTime.isEmpty())
        return fallback;
    const QString kept = KeepNumberChars(updateTime);
    const auto seconds = toInt32(kept);
    // The limit is 2147483 seconds; 2147484 * 1000 would overflow an int.
    if (!seconds || *seconds < 0 || *seconds > std::numeric_limits<int>::max() / 1000)
        return fallback;
    // The filtered text is returned: "30 s" shows "30" and runs at 30000 ms.
    return {kept, *seconds * 1000};
}

void restartTimer(QTimer &timer, int intervalMs) {
    // Stopped first, because setInterval on a running QTimer would restart it, even with 0.
    timer.stop();
    timer.setInterval(intervalMs);
    if (intervalMs > 0)
        timer.start();
}

} // namespace dravik
