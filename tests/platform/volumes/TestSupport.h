#pragma once
// Small helpers shared by the volume tests: temporary directories, shell commands, files,
// and scans run to the end as the program's event loop runs them.
#include "platform/volumes/VolumeQueries.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace dravik::volumes::test {

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "dravik-volumes-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeFile(const std::string &path, const std::string &text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
}

inline bool run(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool haveTool(const std::string &name) { return run("command -v " + name); }

inline std::string fixture(const std::string &name) {
    return std::string(DRAVIK_VOLUMES_FIXTURES) + "/" + name;
}

// Takes in answers until nothing of the scan is out, waiting on the layer's own handle and
// clock as the program's event loop does. Gives up after `limit`.
inline void settle(VolumeQueries &v,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    v.takeAnswers();
    while (v.waiting() && std::chrono::steady_clock::now() < end) {
        auto until = end;
        if (const auto wake = v.wakeTime(); wake && *wake < until)
            until = *wake;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        pollfd p{static_cast<int>(v.wakeHandle()), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count() + 1)));
        v.takeAnswers();
    }
}

// One scan, as the program makes it, with every answer in (or its deadline passed).
inline void scan(VolumeQueries &v, char onlyLetter = 0) {
    v.beginScan(onlyLetter);
    settle(v);
}

// Keeps taking in answers (and so supervising the probe) for a while.
inline void pumpFor(VolumeQueries &v, std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{static_cast<int>(v.wakeHandle()), POLLIN, 0};
        ::poll(&p, 1, 10);
        v.takeAnswers();
    }
}

} // namespace dravik::volumes::test
