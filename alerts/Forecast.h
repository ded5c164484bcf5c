#pragma once
// When a drive will be full at its present rate, from its history: a robust fit (Theil-Sen,
// the median of the pairwise slopes) over the last 6 hours and over the last 7 days. Only a
// drive that has been filling steadily gets a forecast: one that fills and is cleaned up
// again, stays flat or empties gets none, and neither does one that would take over 30 days.
#include "alerts/Samples.h"

#include <QString>
#include <optional>

namespace dravik::alerts {

enum class FitWindow { LastSixHours, LastSevenDays };

struct Forecast {
    std::int64_t secondsToFull = 0; // from the latest sample
    FitWindow window = FitWindow::LastSevenDays;
};

// The samples must be of one drive; only those of its present size are used.
std::optional<Forecast> forecastFull(const Samples &samples);

// The growth of the used space over the last 24 hours (negative: freed), when it is more
// than 1 % of the size and the history reaches back that far.
std::optional<std::int64_t> usedInLastDay(const Samples &samples);

// "Full in about 12 days at the rate of the last 7 days" (hours under 2 days).
QString forecastLine(const Forecast &forecast);
// "+3.2 GB used in the last 24 hours", "1.5 GB freed in the last 24 hours".
QString usedLine(std::int64_t usedBytes);

} // namespace dravik::alerts
