// Stand-ins for a broken dravik-probe, one per build (DRAVIK_BAD_PROBE):
//   garbage: answers whatever it is sent with a reply that never ends, then endless filler
//   silent:  reads its requests and never answers
//   crash:   dies at once
//   lingering: closes its connection and dies a moment later, as a crash on a busy machine
//            may be seen: its end closed, and not yet ended
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void garbage() {
    char request[4096];
    if (::read(0, request, sizeof request) <= 0)
        return;
    // A file system reply whose label claims 2 GiB: read as "not complete yet", it would
    // make the reader hoard everything that follows.
    std::string reply(4 + 1 + 4 + 4, '\0');
    reply[4] = 2;
    const std::uint32_t length = 0x7fffffff;
    std::memcpy(reply.data() + 9, &length, sizeof length);
    const std::string filler(65536, 'x');
    if (::write(0, reply.data(), reply.size()) < 0)
        return;
    while (::write(0, filler.data(), filler.size()) > 0) {
    }
}

void silent() {
    char buf[4096];
    while (::read(0, buf, sizeof buf) > 0) {
    }
}

} // namespace

int main() {
    const std::string mode = DRAVIK_BAD_PROBE;
    if (mode == "garbage")
        garbage();
    else if (mode == "silent")
        silent();
    else if (mode == "lingering") {
        ::close(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::abort();
    } else
        std::abort();
    return 0;
}
