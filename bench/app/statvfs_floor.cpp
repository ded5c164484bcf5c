// The floor of a refresh tick: a bare loop that wakes on a timerfd at the period and calls
// statvfs on every mount given, as the probe does, and nothing else.
//   bench_statvfs_floor PERIOD_SECONDS MOUNT...
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/statvfs.h>
#include <sys/timerfd.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s PERIOD_SECONDS MOUNT...\n", argv[0]);
        return 2;
    }
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const itimerspec every = {{std::atoi(argv[1]), 0}, {std::atoi(argv[1]), 0}};
    if (fd < 0 || timerfd_settime(fd, 0, &every, nullptr) != 0)
        return 1;
    volatile uint64_t sink = 0;
    for (;;) {
        uint64_t expirations;
        if (read(fd, &expirations, sizeof expirations) < 0)
            return 1;
        for (int i = 2; i < argc; ++i) {
            struct statvfs st;
            if (statvfs(argv[i], &st) == 0)
                sink = sink + st.f_bavail;
        }
    }
}
