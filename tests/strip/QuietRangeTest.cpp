// The free sizes a row shows alike: every size within the range gives the row's size text and
// bar, one size past either end (where there is one) gives another, and what the alerts allow
// narrows it. Checked against the texts and bars themselves, not against the range's sums.
#include "strip/QuietRange.h"
#include "strip/UsageBar.h"

#include <gtest/gtest.h>

#include <random>

using namespace dravik;

namespace {

const NumberSeparators kSep{QStringLiteral("."), QStringLiteral(",")};

struct Look {
    QString text;
    int columns;
    bool operator==(const Look &) const = default;
};

Look lookAt(std::uint64_t free, const QuietRangeInputs &in) {
    return {longinttostr(std::int64_t(free), in.sizeUnit, kSep),
            in.barWidth ? freeWidth(*in.barWidth, std::int64_t(free), std::int64_t(in.totalBytes))
                        : 0};
}

void expectShownAlike(const QuietRangeInputs &in) {
    SCOPED_TRACE(testing::Message()
                 << "free " << in.freeBytes << " of " << in.totalBytes << ", unit " << in.sizeUnit
                 << ", bar " << (in.barWidth ? *in.barWidth : -1));
    const std::optional<volumes::FreeRange> r = quietRange(in);
    ASSERT_TRUE(r);
    ASSERT_LE(r->low, in.freeBytes);
    ASSERT_GE(r->high, in.freeBytes);
    ASSERT_LE(r->high, in.totalBytes);
    const Look shown = lookAt(in.freeBytes, in);
    EXPECT_EQ(lookAt(r->low, in), shown);
    EXPECT_EQ(lookAt(r->high, in), shown);
    EXPECT_EQ(lookAt(r->low + (r->high - r->low) / 3, in), shown);
    // The widest such range, unless the alerts end it.
    if (r->low > in.alerts.low && r->low > 0) {
        EXPECT_NE(lookAt(r->low - 1, in), shown) << "could reach lower";
    }
    if (r->high < in.alerts.high && r->high < in.totalBytes) {
        EXPECT_NE(lookAt(r->high + 1, in), shown) << "could reach higher";
    }
}

} // namespace

TEST(QuietRange, EverySizeWithinIsShownAlikeAndOnePastEitherEndIsNot) {
    constexpr std::uint64_t GB = 1ull << 30, largest = (1ull << 63) - 1;
    const struct {
        std::uint64_t free, total;
    } drives[] = {
        {0, 16 * 1024 * 1024},  {16 * 1024 * 1024, 16 * 1024 * 1024},
        {1, 16 * 1024 * 1024},  {83596537856, 270553174016},
        {5368709, 10737418},   // 5.12 MB, near a half
        {10737418, 4 * GB},    // 0.01 GB, a half in bytes
        {1152, 4096},          // 1.125 KB: the half itself
        {999 * GB, 1000 * GB}, // the bar's last column
        {largest / 2, largest}, {largest, largest},
    };
    for (const auto &d : drives)
        for (int unit = 0; unit <= 5; ++unit)
            for (const std::optional<int> bar :
                 {std::optional<int>(), std::optional<int>(61), std::optional<int>(1)}) {
                QuietRangeInputs in;
                in.freeBytes = d.free;
                in.totalBytes = d.total;
                in.sizeUnit = unit;
                in.separators = kSep;
                in.barWidth = bar;
                expectShownAlike(in);
            }
}

TEST(QuietRange, RandomDrivesAreShownAlikeWithinTheirRanges) {
    std::mt19937_64 random(20261226);
    for (int i = 0; i < 3000; ++i) {
        QuietRangeInputs in;
        in.totalBytes = random() >> (random() % 63 + 1);
        in.freeBytes = in.totalBytes ? random() % (in.totalBytes + 1) : 0;
        in.sizeUnit = int(random() % 4) + 1;
        in.separators = kSep;
        if (random() % 2)
            in.barWidth = int(random() % 200) + 1;
        expectShownAlike(in);
    }
}

TEST(QuietRange, BytesAreHeardOneByOneAndTheAlertsNarrowIt) {
    QuietRangeInputs in;
    in.freeBytes = 5000;
    in.totalBytes = 1 << 20;
    in.sizeUnit = 1; // the row shows every byte
    in.separators = kSep;
    EXPECT_EQ(quietRange(in), (volumes::FreeRange{5000, 5000}));

    in.sizeUnit = 3;
    in.alerts = {4990, 6000};
    const std::optional<volumes::FreeRange> r = quietRange(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->low, 4990u);
    EXPECT_EQ(r->high, 5242u) << "5,243 bytes show 0.01 MB";
    expectShownAlike(in);
}

TEST(QuietRange, AFreeSizePastTheTotalIsHeardAtEveryChange) {
    QuietRangeInputs in;
    in.freeBytes = 2000;
    in.totalBytes = 1000; // what a broken file system may claim
    in.sizeUnit = 4;
    EXPECT_FALSE(quietRange(in));
    in.freeBytes = 10;
    in.totalBytes = std::uint64_t(1) << 63; // past what a row shows
    EXPECT_FALSE(quietRange(in));
}
