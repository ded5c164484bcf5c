// Preloaded into dravik-door by the door tests: the one block device named by
// DRAVIK_TEST_OPTICAL_DEVICE ("major:minor", a loop device) answers the optical drive's
// requests as the kernel's driver of a drive would, with the capability
// DRAVIK_TEST_OPTICAL_CAPABILITY. Every tray request on any descriptor is appended to
// DRAVIK_TEST_OPTICAL_LOG ("eject" or "close", then the device number, "-" for what is no
// device); all but the drive's go on to the kernel. The kernels the tests run on have neither
// optical drives nor CUSE, so nothing else can answer as one.
#include <linux/cdrom.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

bool isTheDrive(int fd) {
    const char *device = std::getenv("DRAVIK_TEST_OPTICAL_DEVICE");
    unsigned major = 0, minor = 0;
    if (!device || std::sscanf(device, "%u:%u", &major, &minor) != 2)
        return false;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == makedev(major, minor);
}

void logTrayRequest(const char *how, int fd) {
    const char *log = std::getenv("DRAVIK_TEST_OPTICAL_LOG");
    FILE *f = log ? std::fopen(log, "a") : nullptr;
    if (!f)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode)))
        std::fprintf(f, "%s %u:%u\n", how, major(st.st_rdev), minor(st.st_rdev));
    else
        std::fprintf(f, "%s -\n", how);
    std::fclose(f);
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (request == CDROMEJECT || request == CDROMCLOSETRAY) {
        logTrayRequest(request == CDROMEJECT ? "eject" : "close", fd);
        if (isTheDrive(fd))
            return 0;
    }
    if (request == CDROM_GET_CAPABILITY && isTheDrive(fd)) {
        const char *capability = std::getenv("DRAVIK_TEST_OPTICAL_CAPABILITY");
        return capability ? std::atoi(capability) : CDC_OPEN_TRAY | CDC_CLOSE_TRAY;
    }
    using Ioctl = int (*)(int, unsigned long, ...);
    static const auto kernel = reinterpret_cast<Ioctl>(::dlsym(RTLD_NEXT, "ioctl"));
    return kernel(fd, request, arg);
}
