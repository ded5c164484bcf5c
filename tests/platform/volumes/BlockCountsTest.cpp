// Byte counts formed from what statvfs reports, at the edges of 64 bits.
#include "platform/volumes/BlockCounts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace dravik::volumes {
namespace {

// The ceiling for products that do not fit. One block of kMax bytes reaches it exactly, without
// overflow.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// 2^62 blocks of 4096 bytes make 2^74, which plain unsigned arithmetic would wrap to 0. With a
// total of 1000 blocks, such a free count must come out as 1000 * 4096, not 0.
TEST(BlockCountsTest, ProductsPast64BitsAreClampedAndFreeNeverExceedsTotal) {
    const struct {
        const char *what;
        std::uint64_t available, unreserved, fragment, blocks;
        std::uint64_t free, freeForRoot, total;
    } cases[] = {
        {"an ordinary disk", 500, 500, 4096, 1000, 500 * 4096, 500 * 4096, 1000 * 4096},
        {"a 5 % reserve", 450, 500, 4096, 1000, 450 * 4096, 500 * 4096, 1000 * 4096},
        {"exactly 2^64 - 1", 1, 1, kMax, 1, kMax, kMax, kMax},
        {"2^62 blocks of 4 KiB", 1ull << 62, 1ull << 62, 4096, 1ull << 62, kMax, kMax, kMax},
        {"free fits, total does not", 1000, 2000, 4096, 1ull << 62, 1000 * 4096, 2000 * 4096, kMax},
        {"more free than total", 2000, 2000, 4096, 1000, 1000 * 4096, 1000 * 4096, 1000 * 4096},
        {"free wraps, total does not", 1ull << 62, 1ull << 62, 4096, 1000, 1000 * 4096, 1000 * 4096,
         1000 * 4096},
        {"fewer free than available blocks", 600, 100, 4096, 1000, 600 * 4096, 600 * 4096,
         1000 * 4096},
        {"the reserve past the total", 100, 5000, 4096, 1000, 100 * 4096, 1000 * 4096, 1000 * 4096},
        {"no block size", 10, 10, 0, 10, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const FreeSpace s = spaceOfBlocks(c.available, c.unreserved, c.fragment, c.blocks);
        // Each row expects free <= freeForRoot <= total. With 600 available but 100 unreserved,
        // the root figure is raised to 600 blocks; with 5000 unreserved of 1000, it is cut to
        // 1000.
        EXPECT_EQ(s.freeBytes, c.free) << c.what;
        EXPECT_EQ(s.freeForRootBytes, c.freeForRoot) << c.what;
        EXPECT_EQ(s.totalBytes, c.total) << c.what;
    }
}

} // namespace
} // namespace dravik::volumes
