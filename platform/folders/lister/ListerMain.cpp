// dravik-lister: reads folders on behalf of the folder list, so that a read stuck in the
// kernel (a dead network share, a FUSE file system that never answers) holds this small
// process and never the window.
//
// Talks over the stream socket on descriptor 0 (see ListerProtocol.h), one listing at a time:
// the subfolders go out as each read of the folder brings them, so what a drive gave before it
// stopped answering is seen, then the listing's end. The program kills this process when it no
// longer wants a listing that has not ended. Ends when the socket closes.
#include "platform/folders/ListerProtocol.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wire = dravik::folders::wire;

namespace {

constexpr int kSocket = 0;

void sendAll(const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(kSocket, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(0); // the program is gone
        done += static_cast<size_t>(n);
    }
}

void sendNames(std::uint32_t id, std::vector<std::string> &names) {
    if (names.empty())
        return;
    std::string out;
    wire::encode(out, wire::Reply{id, wire::Kind::Entries, std::move(names), 0});
    names.clear();
    sendAll(out);
}

void sendDone(std::uint32_t id, int error) {
    std::string out;
    wire::encode(out, wire::Reply{id, wire::Kind::Done, {}, error});
    sendAll(out);
}

void list(const wire::Request &req) {
    const int dir = ::open(req.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (dir < 0) {
        sendDone(req.id, errno);
        return;
    }
    alignas(dirent64) char chunk[32768];
    std::vector<std::string> names;
    int error = 0;
    for (;;) {
        const ssize_t n = ::getdents64(dir, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(chunk + at);
            at += entry->d_reclen;
            const char *name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            if (std::strlen(name) > wire::kMaxName)
                continue;
            bool folder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
                // A look that may hang: what is known goes out first. A link counts as the
                // folder it leads to, as in a file manager.
                sendNames(req.id, names);
                struct stat st {};
                folder = ::fstatat(dir, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            }
            if (folder)
                names.emplace_back(name);
        }
        sendNames(req.id, names);
    }
    ::close(dir);
    sendNames(req.id, names);
    sendDone(req.id, error);
}

} // namespace

int main() {
    ::signal(SIGPIPE, SIG_IGN);
    // Holds no folder of any drive but what it lists.
    if (::chdir("/") != 0)
        return 3;
    std::string buf;
    size_t pos = 0;
    char chunk[8192];
    for (;;) {
        wire::Request req;
        const wire::Decoded d = wire::decode(buf, pos, req);
        if (d == wire::Decoded::Invalid)
            return 2;
        if (d == wire::Decoded::Complete) {
            list(req);
            continue;
        }
        buf.erase(0, pos);
        pos = 0;
        ssize_t n = 0;
        do {
            n = ::read(kSocket, chunk, sizeof chunk);
        } while (n < 0 && errno == EINTR);
        if (n <= 0)
            return 0;
        buf.append(chunk, static_cast<size_t>(n));
    }
}
