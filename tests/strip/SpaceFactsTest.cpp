// A drive's space as df tells it, from the layer's counts however odd they are.
#include "strip/SpaceFacts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace dravik;

namespace {

// The largest count, where multiplying the used bytes by 100 before dividing would overflow.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(SpaceFactsTest, UsedFreeAndReservedAddUpAndTheShareIsRoundedUpAsDfRoundsIt) {
    const struct {
        const char *what;
        // freeForRoot is all the free space, the reserve included. With 300, 350 and 1000, used is
        // 1000 - 350 = 650 and reserved is 350 - 300 = 50. A freeForRoot below free counts as no
        // reserve, and counts outside 0 to the total are cut to that range.
        std::int64_t free, freeForRoot, total;
        std::int64_t used, freeOut, reserved;
        std::optional<int> percent;
    } cases[] = {
        {"5 % for root", 300, 350, 1000, 650, 300, 50, 69}, // 650 of 950: 68.4
        {"a layer that knows no reserve", 300, 0, 1000, 700, 300, 0, 70},
        {"a share that is whole", 250, 250, 1000, 750, 250, 0, 75},
        {"one byte used is not none", 999'999, 999'999, 1'000'000, 1, 999'999, 0, 1},
        {"full for the user, room for root", 0, 100, 1000, 900, 0, 100, 100},
        {"nothing at all", 0, 0, 0, 0, 0, 0, std::nullopt},
        {"nothing but the reserve", 0, 100, 100, 0, 0, 100, std::nullopt},
        {"more free than the total", 5000, 5000, 4000, 0, 4000, 0, 0},
        {"a reserve past the total", 10, 5000, 1000, 0, 10, 990, 0},
        {"negative counts", -5, -5, -5, 0, 0, 0, std::nullopt},
        {"the largest drive, full", 0, 0, kMax, kMax, 0, 0, 100},
        {"the largest drive, one byte free", 1, 1, kMax, kMax - 1, 1, 0, 100},
        {"the largest drive, half used", kMax / 2, kMax / 2 + 1, kMax, kMax / 2, kMax / 2, 1, 50},
    };
    for (const auto &c : cases) {
        const SpaceFacts f = spaceFacts(c.free, c.freeForRoot, c.total);
        EXPECT_EQ(f.usedBytes, c.used) << c.what;
        EXPECT_EQ(f.freeBytes, c.freeOut) << c.what;
        EXPECT_EQ(f.reservedBytes, c.reserved) << c.what;
        EXPECT_EQ(f.usedBytes + f.freeBytes + f.reservedBytes, f.totalBytes) << c.what;
        // The share is used of used plus free, rounded up: 650 of 950 is 68.4, so 69. When both
        // are zero there is no share, and the result is empty instead of 0.
        EXPECT_EQ(f.percentUsed, c.percent) << c.what;
    }
    EXPECT_EQ(percentUsedText(31), QStringLiteral("31 % used"));
}

} // namespace
