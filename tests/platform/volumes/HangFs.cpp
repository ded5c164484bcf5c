// A FUSE file system for the deadline tests: an empty root whose statfs does not answer
// while a flag file exists. Usage: dravik-test-hangfs <flag file> <mount point> -f
// Its sizes are 1000 blocks of 4096 bytes, 600 free, 500 available, unless a file named
// <flag file>.sizes holds "fragment-size blocks free available" to report instead.
// The root holds the folders named in <flag file>.folders, one a line; while a file named
// <flag file>.readdir exists, a read of the root brings them and then no more answers; each
// read that hangs adds a line to <flag file>.hanging as it begins to.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string flagFile;

std::vector<std::string> rootFolders() {
    std::vector<std::string> names{".", ".."};
    std::ifstream in(flagFile + ".folders");
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            names.push_back(line);
    return names;
}

int getAttr(const char *path, struct stat *st, fuse_file_info *) {
    bool known = std::strcmp(path, "/") == 0;
    for (const std::string &name : rootFolders())
        known = known || "/" + name == path;
    if (!known)
        return -ENOENT;
    std::memset(st, 0, sizeof *st);
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
}

// Every entry carries its offset, so the kernel comes back for more after the last one: the
// read that hangs is that one.
int readDir(const char *path, void *buf, fuse_fill_dir_t fill, off_t offset, fuse_file_info *,
            fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0)
        return 0;
    const std::vector<std::string> names = rootFolders();
    if (offset >= static_cast<off_t>(names.size())) {
        if (::access((flagFile + ".readdir").c_str(), F_OK) == 0)
            std::ofstream(flagFile + ".hanging", std::ios::app) << "read\n";
        while (::access((flagFile + ".readdir").c_str(), F_OK) == 0)
            ::usleep(5000);
        return 0;
    }
    struct stat st {};
    st.st_mode = S_IFDIR | 0755;
    for (size_t i = static_cast<size_t>(offset); i < names.size(); ++i)
        if (fill(buf, names[i].c_str(), &st, static_cast<off_t>(i + 1),
                 static_cast<fuse_fill_dir_flags>(0)) != 0)
            break;
    return 0;
}

int statFs(const char *, struct statvfs *st) {
    while (::access(flagFile.c_str(), F_OK) == 0)
        ::usleep(5000);
    std::memset(st, 0, sizeof *st);
    st->f_bsize = 4096;
    st->f_frsize = 4096;
    st->f_blocks = 1000;
    st->f_bfree = 600;
    st->f_bavail = 500;
    st->f_namemax = 255;
    std::ifstream sizes(flagFile + ".sizes");
    unsigned long long fragment = 0, blocks = 0, free = 0, available = 0;
    if (sizes >> fragment >> blocks >> free >> available) {
        st->f_frsize = fragment;
        st->f_blocks = blocks;
        st->f_bfree = free;
        st->f_bavail = available;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 3)
        return 2;
    flagFile = argv[1];
    fuse_operations ops{};
    ops.getattr = getAttr;
    ops.readdir = readDir;
    ops.statfs = statFs;
    // fuse_main gets the program name, then the mount point and options.
    argv[1] = argv[0];
    return fuse_main(argc - 1, argv + 1, &ops, nullptr);
}
