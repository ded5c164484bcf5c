// A FUSE file system for the door tests: one file, /sr0, that does not answer while a flag
// file exists, as a drive that never answers: neither when looked up (stat) nor when opened.
// Usage: door-hangfs <flag> <mount point> -f
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

std::string flagFile;

void hangWhileFlagged() {
    while (::access(flagFile.c_str(), F_OK) == 0)
        ::usleep(5000);
}

int getAttr(const char *path, struct stat *st, fuse_file_info *) {
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, "/sr0") == 0) {
        hangWhileFlagged();
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        return 0;
    }
    return -ENOENT;
}

int openFile(const char *path, fuse_file_info *) {
    if (std::strcmp(path, "/sr0") != 0)
        return -ENOENT;
    hangWhileFlagged();
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 3)
        return 2;
    flagFile = argv[1];
    fuse_operations ops{};
    ops.getattr = getAttr;
    ops.open = openFile;
    argv[1] = argv[0];
    return fuse_main(argc - 1, argv + 1, &ops, nullptr);
}
