#include "alerts/ByteText.h"

#include <array>

namespace dravik::alerts {

QString byteText(std::uint64_t bytes) {
    static const std::array<const char *, 6> units = {"kB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1000)
        return QString::number(bytes) + QLatin1String(" bytes");
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // Carried up while the rounded figure would read 1000.0 or more.
    while (value >= 999.95 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    return QString::number(value, 'f', 1) + QLatin1Char(' ') + QLatin1String(units[unit]);
}

} // namespace dravik::alerts
