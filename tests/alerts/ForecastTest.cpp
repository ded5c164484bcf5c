// The forecast from synthetic histories: which fill a forecast and which must not.
#include "alerts/Forecast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace dravik::alerts {
namespace {

// Histories are built in binary GiB, while the texts for used space show decimal GB: 3 GiB is
// 3,221,225,472 bytes and reads as 3.2 GB.
constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;
constexpr std::int64_t kStep = 600; // a sample every 10 minutes
// Fixed, so the results do not depend on the clock of the machine running the tests.
constexpr std::int64_t kNow = 1'800'000'000;

// Free GiB at a time (days before now, negative), or nothing for no sample.
using Shape = std::function<std::optional<double>(double days)>;

// Samples the shape from the given number of days back up to kNow, oldest first. Both ends are
// included when the span is a whole number of steps: 0.25 days is 21,600 s, so 37 samples. A shape
// must not go below zero, since a negative double has no defined conversion to the unsigned byte
// count.
Samples history(double days, const Shape &shape, std::uint64_t total = 100 * GiB) {
    Samples out;
    // The shape gets 0 at kNow and negative days before it, so "12.0 - d" is 19 GiB a week ago and
    // 12 GiB now: the constant is what is left, the factor the daily fill.
    for (std::int64_t t = kNow - std::int64_t(days * kDay); t <= kNow; t += kStep)
        if (const auto free = shape(double(t - kNow) / kDay))
            out.push_back({t, std::uint64_t(*free * double(GiB)), total});
    return out;
}

// Deterministic noise in [-1, 1].
double noise(double days) { return std::sin(days * 1234.567) * std::cos(days * 98.7); }

struct ForecastCase {
    const char *name;
    Samples samples;
    std::optional<std::string> line; // nullopt: no forecast
};

TEST(Forecast, TableOfHistories) {
    // The expected times follow from free space now divided by the rate. In the quiet week, 48 GiB
    // a day over the last quarter day is 2 GiB an hour and leaves 8 GiB, hence 4 hours. The case
    // with too little history would be full in 2.4 hours (5 GiB at 50 a day), so its 72 minutes of
    // samples are what rules it out.
    const std::vector<ForecastCase> cases = {
        {"steady fill, 1 GiB a day, 12 left", history(7, [](double d) { return 12.0 - d; }),
         "Full in about 12 days at the rate of the last 7 days"},
        {"steady fill with 36 hours left", history(7, [](double d) { return 1.5 - d * 1.0; }),
         "Full in about 36 hours at the rate of the last 7 days"},
        {"a new drive filling fast for 6 hours",
         history(0.25, [](double d) { return 14.0 - d * 24.0; }),
         "Full in about 14 hours at the rate of the last 6 hours"},
        {"a quiet week, then a fast fill in the last 6 hours",
         history(7, [](double d) { return d < -0.25 ? 20.0 : 20.0 - (d + 0.25) * 48.0; }),
         "Full in about 4 hours at the rate of the last 6 hours"},
        {"noisy steady fill", history(7, [](double d) { return 12.0 - d + 0.15 * noise(d); }),
         "Full in about 12 days at the rate of the last 7 days"},
        {"a gap of four days in a steady fill",
         history(7,
                 [](double d) -> std::optional<double> {
                     // Both bounds are exclusive, so the samples at exactly -5.5 and -1.5 days
                     // stay and frame the gap.
                     if (d > -5.5 && d < -1.5)
                         return std::nullopt;
                     // The same line on both sides of the gap, so the rate is still 1 GiB a day
                     // and the answer matches the case without a gap.
                     return 12.0 - d;
                 }),
         "Full in about 12 days at the rate of the last 7 days"},
        // Daily: 5 GiB written over the day, cleaned up at night.
        {"fill and clean-up cycles",
         history(7, [](double d) { return 20.0 - 5.0 * (d - std::floor(d)); }), std::nullopt},
        {"flat", history(7, [](double) { return 12.0; }), std::nullopt},
        {"flat with noise", history(7, [](double d) { return 12.0 + 0.2 * noise(d); }),
         std::nullopt},
        {"shrinking (free space growing)", history(7, [](double d) { return 12.0 + d; }),
         std::nullopt},
        {"filling, but 40 days away", history(7, [](double d) { return 40.0 - d; }), std::nullopt},
        {"too little history", history(0.05, [](double d) { return 5.0 - d * 50; }), std::nullopt},
        {"no history", {}, std::nullopt},
    };
    for (const ForecastCase &c : cases) {
        const std::optional<Forecast> f = forecastFull(c.samples);
        if (!c.line) {
            // An unexpected forecast is printed with its text; the check on f keeps an empty
            // optional from being dereferenced.
            EXPECT_FALSE(f) << c.name << ": " << (f ? forecastLine(*f).toStdString() : "");
            continue;
        }
        // Must stop here on failure, as the next line dereferences f. It ends the whole test, so
        // later cases do not run.
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(forecastLine(*f).toStdString(), *c.line) << c.name;
    }
}

// Samples of another size are another drive under the same name (reformatted, or grown):
// a steady fill of the old size tells nothing about the new one.
TEST(Forecast, OnlyThePresentSizeCounts) {
    Samples samples = history(7, [](double d) { return 12.0 - d; });
    // One step after the last sample of the 100 GiB history, so this becomes the present size,
    // with a single sample to its name.
    samples.push_back({kNow + kStep, 200 * GiB, 500 * GiB});
    EXPECT_FALSE(forecastFull(samples));
    // With the newcomer gone, 100 GiB is the present size again. The same week of samples now
    // gives a forecast, which shows that the size change alone withheld it.
    samples.pop_back();
    EXPECT_TRUE(forecastFull(samples));
}

TEST(Forecast, UsedInTheLastDay) {
    struct UsedCase {
        const char *name;
        Samples samples;
        std::optional<std::string> line;
    };
    // The change is free space a day ago less free space now: 53 - 50 is 3 GiB used, 48 - 50 is 2
    // GiB freed. The half-day history loses 10 GiB, far over 1 % of 100 GiB, so it is its length
    // that gives no answer.
    const std::vector<UsedCase> cases = {
        {"3 GiB used", history(2, [](double d) { return 50.0 + 3.0 * -d; }),
         "+3.2 GB used in the last 24 hours"},
        {"2 GiB freed", history(2, [](double d) { return 50.0 - 2.0 * -d; }),
         "2.1 GB freed in the last 24 hours"},
        {"half a GiB: under 1 % of the size", history(2, [](double d) { return 50.0 - 0.5 * d; }),
         std::nullopt},
        {"history shorter than a day", history(0.5, [](double d) { return 50.0 - 20 * d; }),
         std::nullopt},
    };
    for (const UsedCase &c : cases) {
        // One signed byte count covers both directions; usedLine turns it into "used" or "freed".
        const std::optional<std::int64_t> used = usedInLastDay(c.samples);
        if (!c.line) {
            EXPECT_FALSE(used) << c.name;
            continue;
        }
        ASSERT_TRUE(used) << c.name;
        EXPECT_EQ(usedLine(*used).toStdString(), *c.line) << c.name;
    }
}

} // namespace
} // namespace dravik::alerts
