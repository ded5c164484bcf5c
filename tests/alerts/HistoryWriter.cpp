// Appends samples to a history folder as fast as it can, saying each count on stdout, until
// it is killed: the test kills it with SIGKILL at some moment of a write.
#include "alerts/FreeSpaceHistory.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    dravik::alerts::FreeSpaceHistory history(argv[1]);
    const std::string identity = argv[2];
    const std::int64_t base = std::int64_t(history.samples(identity).size());
    for (std::int64_t i = base;; ++i) {
        if (!history.append(identity, {1'800'000'000 + i, std::uint64_t(i), 1'000'000}))
            return 1;
        std::printf("%lld\n", static_cast<long long>(i + 1));
        std::fflush(stdout);
    }
}
