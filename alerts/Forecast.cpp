#include "alerts/Forecast.h"

#include "alerts/ByteText.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace dravik::alerts {

namespace {

struct Point {
    double time;
    double free;
};

struct Fit {
    double slope = 0; // free bytes per second
    double tau = 0;   // Kendall's: -1 every later reading lower, +1 every one higher
};

// At most this many points go into a fit: evenly picked, so a week of samples costs a few
// thousand pairs.
constexpr std::size_t kMostPoints = 160;

std::vector<Point> thinned(const std::vector<Point> &points) {
    if (points.size() <= kMostPoints)
        return points;
    std::vector<Point> kept;
    kept.reserve(kMostPoints);
    for (std::size_t i = 0; i < kMostPoints; ++i)
        kept.push_back(points[i * (points.size() - 1) / (kMostPoints - 1)]);
    return kept;
}

Fit robustFit(const std::vector<Point> &all) {
    const std::vector<Point> points = thinned(all);
    std::vector<double> slopes;
    slopes.reserve(points.size() * points.size() / 2);
    long long concordant = 0, discordant = 0, pairs = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const double dt = points[j].time - points[i].time;
            if (dt <= 0)
                continue;
            const double df = points[j].free - points[i].free;
            slopes.push_back(df / dt);
            ++pairs;
            if (df > 0)
                ++concordant;
            else if (df < 0)
                ++discordant;
        }
    Fit fit;
    if (slopes.empty())
        return fit;
    const auto middle = slopes.begin() + static_cast<std::ptrdiff_t>(slopes.size() / 2);
    std::nth_element(slopes.begin(), middle, slopes.end());
    fit.slope = *middle;
    fit.tau = static_cast<double>(concordant - discordant) / static_cast<double>(pairs);
    return fit;
}

struct WindowRule {
    FitWindow window;
    std::int64_t length;
    std::int64_t leastSpan; // the samples in it must reach this far apart
    std::size_t leastSamples;
};

constexpr WindowRule kWindows[] = {
    {FitWindow::LastSixHours, 6 * kHour, 3 * kHour, 6},
    {FitWindow::LastSevenDays, 7 * kDay, 1 * kDay, 12},
};

// Steady filling: most later readings lower than earlier ones.
constexpr double kSteadyTau = -0.5;
constexpr std::int64_t kFarthest = 30 * kDay;

// The samples of the drive's present size, oldest first.
Samples ofPresentSize(const Samples &samples) {
    Samples kept;
    if (samples.empty())
        return kept;
    const std::uint64_t size = samples.back().totalBytes;
    for (const Sample &s : samples)
        if (s.totalBytes == size && s.time <= samples.back().time)
            kept.push_back(s);
    return kept;
}

std::vector<Point> pointsSince(const Samples &samples, std::int64_t since) {
    std::vector<Point> points;
    const std::int64_t origin = samples.back().time;
    for (const Sample &s : samples)
        if (s.time >= since)
            points.push_back({static_cast<double>(s.time - origin),
                              static_cast<double>(std::min(s.freeBytes, s.totalBytes))});
    return points;
}

// A rise of free space by more than 1 % of the size between two readings: something was
// cleaned up, so the drive does not fill steadily.
bool cleanedUp(const std::vector<Point> &points, std::uint64_t size) {
    const double step = static_cast<double>(size) / 100.0;
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].free - points[i - 1].free > step)
            return true;
    return false;
}

} // namespace

std::optional<Forecast> forecastFull(const Samples &all) {
    const Samples samples = ofPresentSize(all);
    if (samples.size() < 2 || samples.back().totalBytes == 0)
        return std::nullopt;
    const std::int64_t latest = samples.back().time;
    if (cleanedUp(pointsSince(samples, latest - 7 * kDay), samples.back().totalBytes))
        return std::nullopt;
    const double freeNow =
        static_cast<double>(std::min(samples.back().freeBytes, samples.back().totalBytes));
    std::optional<Forecast> byHours, byDays;
    for (const WindowRule &rule : kWindows) {
        const std::vector<Point> points = pointsSince(samples, latest - rule.length);
        if (points.size() < rule.leastSamples ||
            points.back().time - points.front().time < static_cast<double>(rule.leastSpan))
            continue;
        const Fit fit = robustFit(points);
        if (fit.slope >= 0 || fit.tau > kSteadyTau)
            continue;
        const double seconds = freeNow / -fit.slope;
        if (seconds > static_cast<double>(kFarthest))
            continue;
        const Forecast f{static_cast<std::int64_t>(std::llround(seconds)), rule.window};
        (rule.window == FitWindow::LastSixHours ? byHours : byDays) = f;
    }
    // The week's rate is the steadier one; the last hours' wins where it is clearly faster.
    if (byHours && (!byDays || byHours->secondsToFull * 4 < byDays->secondsToFull * 3))
        return byHours;
    return byDays;
}

std::optional<std::int64_t> usedInLastDay(const Samples &all) {
    const Samples samples = ofPresentSize(all);
    if (samples.size() < 2)
        return std::nullopt;
    const Sample &now = samples.back();
    // The reading nearest a day before the latest, within an hour of it.
    const Sample *dayAgo = nullptr;
    for (const Sample &s : samples) {
        const std::int64_t off = std::llabs(now.time - kDay - s.time);
        if (off <= kHour && (!dayAgo || off < std::llabs(now.time - kDay - dayAgo->time)))
            dayAgo = &s;
    }
    if (!dayAgo)
        return std::nullopt;
    const std::int64_t used =
        static_cast<std::int64_t>(std::min(dayAgo->freeBytes, now.totalBytes)) -
        static_cast<std::int64_t>(std::min(now.freeBytes, now.totalBytes));
    if (static_cast<double>(std::llabs(used)) * 100.0 <= static_cast<double>(now.totalBytes))
        return std::nullopt;
    return used;
}

QString forecastLine(const Forecast &forecast) {
    const std::int64_t s = forecast.secondsToFull;
    QString when;
    if (s < 2 * kDay) {
        const int hours = int(std::max<std::int64_t>(1, (s + kHour / 2) / kHour));
        // English has no plural form of its own without a translation: one hour is its own text.
        when = hours == 1 ? QCoreApplication::translate("alerts", "1 hour")
                          : QCoreApplication::translate("alerts", "%n hours", nullptr, hours);
    } else {
        const int days = int((s + kDay / 2) / kDay); // 2 or more
        when = QCoreApplication::translate("alerts", "%n days", nullptr, days);
    }
    const QString rate = forecast.window == FitWindow::LastSixHours
                             ? QCoreApplication::translate("alerts", "the last 6 hours")
                             : QCoreApplication::translate("alerts", "the last 7 days");
    //: %1 how long ("12 days"), %2 over which time the rate was taken ("the last 7 days")
    return QCoreApplication::translate("alerts", "Full in about %1 at the rate of %2")
        .arg(when, rate);
}

QString usedLine(std::int64_t usedBytes) {
    if (usedBytes >= 0)
        return QCoreApplication::translate("alerts", "+%1 used in the last 24 hours")
            .arg(byteText(std::uint64_t(usedBytes)));
    return QCoreApplication::translate("alerts", "%1 freed in the last 24 hours")
        .arg(byteText(std::uint64_t(-usedBytes)));
}

} // namespace dravik::alerts
