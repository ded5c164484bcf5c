// Large blocks go back to the system when freed, on whatever thread: a second large block
// after a first was freed is mapped afresh, not taken from a heap that kept the first.
#include "platform/system/FreedMemory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <thread>

TEST(FreedMemory, LargeBlocksFreedOnAnyThreadAreNotKeptInItsHeap) {
    dravik::returnLargeBlocksAtOnce();
    std::thread writer([] {
        // A save's megabyte, freed: the library would otherwise raise its threshold to it.
        void *save = std::malloc(1 << 20);
        ASSERT_NE(save, nullptr);
        static_cast<volatile char *>(save)[0] = 1;
        std::free(save);
        const struct mallinfo2 before = mallinfo2();
        void *next = std::malloc(900 * 1024);
        ASSERT_NE(next, nullptr);
        const struct mallinfo2 during = mallinfo2();
        EXPECT_EQ(during.hblks, before.hblks + 1) << "the second block came from the heap";
        std::free(next);
        EXPECT_EQ(mallinfo2().hblks, before.hblks) << "the second block was kept";
    });
    writer.join();
}
