/*
 * Finds the image behind a FUSE mount by walking the numeric entries under the proc root. Each
 * process's command line is split and its positional arguments cleaned up; one must match the
 * mount point, and the first other one is taken as the image's name. That name counts only if the
 * process holds a file open under it, and the kernel's path for that file is the result. A process
 * whose entries cannot be read yields empty lists and is passed over.
 */
#include "platform/volumes/FuseImageSource.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <vector>

namespace dravik::volumes {
namespace {

std::vector<std::string> commandLine(const std::string &procDir) {
    std::vector<std::string> args;
    const int fd = ::open((procDir + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return args;
    std::string data;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && data.size() < 65536)
        data.append(buf, static_cast<size_t>(n));
    ::close(fd);
    size_t start = 0;
    // Arguments end in a NUL, so a last piece cut off by the size limit above is dropped.
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i] == '\0') {
            args.push_back(data.substr(start, i - start));
            start = i + 1;
        }
    return args;
}

// Textual clean-up only: "." and empty parts dropped, ".." taken back.
std::string normalise(const std::string &path) {
    std::vector<std::string> parts;
    size_t i = 0;
    // Runs up to and including size(), so the part after the last slash is handled too;
    // "/a/./b/../c" gives "/a/c".
    while (i <= path.size()) {
        const size_t j = std::min(path.find('/', i), path.size());
        const std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string &p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

// The tail must start right after a slash: "disk.img" matches "/home/u/disk.img" but not
// "/home/u/mydisk.img".
bool endsWithPath(const std::string &path, const std::string &tail) {
    return path.size() > tail.size() &&
           path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
           path[path.size() - tail.size() - 1] == '/';
}

// Open files of the process, by the paths the kernel gives for them.
std::vector<std::string> openFiles(const std::string &procDir) {
    std::vector<std::string> files;
    DIR *dir = ::opendir((procDir + "/fd").c_str());
    if (!dir)
        return files;
    while (const dirent *d = ::readdir(dir)) {
        if (d->d_name[0] == '.')
            continue;
        char buf[PATH_MAX];
        // readlink writes no terminating NUL, so the string is built from the returned length.
        // Sockets and pipes read as "socket:[...]" or "pipe:[...]", which the check for a leading
        // slash drops.
        const ssize_t n = ::readlink((procDir + "/fd/" + d->d_name).c_str(), buf, sizeof buf - 1);
        if (n > 0 && buf[0] == '/')
            files.emplace_back(buf, static_cast<size_t>(n));
    }
    ::closedir(dir);
    return files;
}

} // namespace

std::string findFuseImage(const std::string &mountPoint, const std::string &procRoot) {
    DIR *dir = ::opendir(procRoot.c_str());
    if (!dir)
        return {};
    std::string image;
    while (image.empty()) {
        const dirent *d = ::readdir(dir);
        if (!d)
            break;
        if (!std::isdigit(static_cast<unsigned char>(d->d_name[0])))
            continue;
        const std::string procDir = procRoot + "/" + d->d_name;
        const std::vector<std::string> args = commandLine(procDir);
        // Program, image and mount point make three at least; kernel threads have an empty command
        // line.
        if (args.size() < 3)
            continue;
        // The positional arguments; option values (-o x, -c x) skipped. A daemonised FUSE
        // server has left the directory it was started in, so relative paths are matched
        // as path tails.
        std::vector<std::string> positional;
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string &a = args[i];
            if (a.empty())
                continue;
            if (a[0] == '-') {
                // Only a separate value is skipped with its option; "-oro" is a single argument.
                if (a == "-o" || a == "-c")
                    ++i;
                continue;
            }
            positional.push_back(a[0] == '/' ? normalise(a) : normalise(a).substr(1));
        }
        auto names = [](const std::string &path, const std::string &arg) {
            return arg[0] == '/' ? path == arg : (path == "/" + arg || endsWithPath(path, arg));
        };
        std::string imageArg;
        bool serves = false;
        // Either order works: for "disk.img mnt" on "/home/u/mnt", the first becomes imageArg and
        // the second sets serves.
        for (const std::string &p : positional) {
            if (!serves && names(mountPoint, p))
                serves = true;
            else if (imageArg.empty())
                imageArg = p;
        }
        if (!serves || imageArg.empty())
            continue;
        // The image is the file it holds open under that name.
        for (const std::string &file : openFiles(procDir))
            if (names(file, imageArg) && file.rfind("/dev/", 0) != 0) {
                // A non-empty image also ends the outer loop, so the first process that fits
                // decides.
                image = file;
                break;
            }
    }
    ::closedir(dir);
    return image;
}

} // namespace dravik::volumes
