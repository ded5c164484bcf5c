#include "platform/system/FreedMemory.h"

#include <cstdlib> // says which C library this is

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace dravik {

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void returnLargeBlocksAtOnce() {
#if defined(__GLIBC__)
    // Fixing the threshold at its default also stops the library from raising it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

} // namespace dravik
