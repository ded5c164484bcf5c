/*
 * Gives each test a store in its own temporary directory and runs code in forked children whose
 * findings come back as text. SetUp points DRAVIK_REGISTRY at the store before the test body, and
 * TearDown removes the directory. runInChild sends the child's report through a pipe with encode
 * and decode, and turns an exception or an abnormal end into an "exception" entry.
 * makeDirectoryReadOnly can change the whole calling process, so it belongs inside such a child.
 */
#include "tests/platform/registry/StoreFixture.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dravik::registry::test {

void StoreFixture::SetUp() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dravik-registry-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
    dir_ = pattern;
    store_ = dir_ + "/registry.reg";
    ::setenv("DRAVIK_REGISTRY", store_.c_str(), 1);
}

// Write permission comes back first, since the entries of a directory left at 0555 could not be
// removed. Errors are dropped so that cleaning up does not fail a test.
void StoreFixture::TearDown() {
    ::chmod(dir_.c_str(), 0700);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

// A file that is missing or cannot be opened gives an empty string, the same as an empty file.
std::string StoreFixture::readBytes(const std::string &path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void StoreFixture::writeBytes(const std::string &path, const std::string &bytes) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> StoreFixture::directoryEntries() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> StoreFixture::setAsideFiles() const {
    std::vector<std::string> names;
    for (const auto &name : directoryEntries())
        if (name.starts_with("registry.reg.unreadable-"))
            names.push_back(dir_ + "/" + name);
    return names;
}

namespace {

// Report lines are "name=value" with the value's newlines and backslashes escaped.
std::string encode(const Report &report) {
    std::string out;
    for (const auto &[name, value] : report) {
        out += name + "=";
        for (const char c : value) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\\')
                out += "\\\\";
            else
                out += c;
        }
        out += '\n';
    }
    return out;
}

Report decode(const std::string &text) {
    Report report;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        std::string value;
        for (std::size_t i = eq + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                // Taking both characters at once keeps a real backslash apart from an escape:
                // C:\new travels as C:\\new, and the n after the pair stays an n.
                value += line[i + 1] == 'n' ? '\n' : line[i + 1];
                ++i;
            } else {
                value += line[i];
            }
        }
        report[line.substr(0, eq)] = value;
    }
    return report;
}

} // namespace

Report runInChild(const std::function<void(Report &)> &body) {
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error(std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error(std::strerror(errno));
    if (pid == 0) {
        ::close(fds[0]);
        Report report;
        try {
            body(report);
        } catch (const std::exception &e) {
            report["exception"] = e.what();
        }
        const std::string text = encode(report);
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waiting: a child with more text than the pipe holds would block in
    // write and never exit.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Report report = decode(text);
    // An abnormal end overrides any reported exception; a child killed by signal 9 inside body has
    // sent nothing, so this entry is all the parent sees.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report["exception"] = "the child ended abnormally (status " + std::to_string(status) + ")";
    return report;
}

void makeDirectoryReadOnly(const std::string &dir) {
    if (::geteuid() != 0) {
        if (::chmod(dir.c_str(), 0555) != 0)
            throw std::runtime_error(std::string("chmod: ") + std::strerror(errno));
        return;
    }
    // The order matters: private propagation keeps the mounts out of the parent's namespace, and
    // the directory must be a mount point of its own before it can be remounted read-only.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        throw std::runtime_error(std::string("read-only bind mount: ") + std::strerror(errno));
}

std::string privateMountsUnavailable() {
    if (::geteuid() != 0)
        return "needs root to mount in a private mount namespace";
    // Tried in a child, because unshare would move the caller itself into the new namespace; only
    // the exit status comes back.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool ok = ::unshare(CLONE_NEWNS) == 0 &&
                        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return "cannot make a private mount namespace here (no CAP_SYS_ADMIN, or / is not a mount "
               "point)";
    return {};
}

void require(bool condition, const char *what) {
    if (!condition)
        throw std::runtime_error(std::string("not as expected: ") + what);
}

// Exceptions of other types pass through to the caller.
std::string errorOf(const std::function<void()> &action) {
    try {
        action();
    } catch (const RegistryError &e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace dravik::registry::test
