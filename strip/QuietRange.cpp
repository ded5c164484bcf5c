#include "strip/QuietRange.h"

#include "platform/volumes/FreeRanges.h"
#include "strip/UsageBar.h"

#include <algorithm>
#include <limits>

namespace dravik {

namespace {

using volumes::FreeRange;

FreeRange intersect(FreeRange a, FreeRange b) {
    return {std::max(a.low, b.low), std::min(a.high, b.high)};
}

// The sizes whose text, rounded to hundredths of the unit, is the one of `free`: the text
// shows round(100 v / U) with halves away from zero, which steps where 200 v + U crosses a
// multiple of 2 U. The ends are checked against the text itself, so a range that does not
// hold shrinks to the one size.
FreeRange textRange(std::uint64_t free, std::uint64_t total, int unit,
                    const NumberSeparators &sep) {
    if (unit < 1 || unit > 4)
        return {0, total}; // such a unit shows every size as 0
    __extension__ typedef unsigned __int128 Wide;
    const Wide U = Wide(1) << (10 * (unit - 1));
    const Wide k = (Wide(200) * free + U) / (2 * U);
    const Wide below = 2 * U * k; // 200 v + U >= below
    const Wide low = below <= U ? 0 : (below - U + 199) / 200;
    const Wide high = (below + 2 * U - U + 199) / 200 - 1; // 200 v + U < below + 2 U
    FreeRange r{std::uint64_t(low), std::uint64_t(std::min<Wide>(high, total))};
    const QString text = longinttostr(std::int64_t(free), unit, sep);
    if (r.low > free || r.high < free || longinttostr(std::int64_t(r.low), unit, sep) != text ||
        longinttostr(std::int64_t(r.high), unit, sep) != text)
        return {free, free};
    return r;
}

FreeRange barRange(std::uint64_t free, std::uint64_t total, int width) {
    const auto columns = [&](std::uint64_t v) {
        return freeWidth(width, std::int64_t(v), std::int64_t(total));
    };
    const int shown = columns(free);
    return volumes::widestRange(free, 0, total,
                                [&](std::uint64_t v) { return columns(v) == shown; });
}

} // namespace

std::optional<FreeRange> quietRange(const QuietRangeInputs &in) {
    constexpr auto largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (in.freeBytes > in.totalBytes || in.totalBytes > largest)
        return std::nullopt;
    FreeRange r = textRange(in.freeBytes, in.totalBytes, in.sizeUnit, in.separators);
    if (in.barWidth)
        r = intersect(r, barRange(in.freeBytes, in.totalBytes, *in.barWidth));
    r = intersect(r, in.alerts);
    if (r.low > in.freeBytes || r.high < in.freeBytes)
        return std::nullopt;
    return r;
}

} // namespace dravik
