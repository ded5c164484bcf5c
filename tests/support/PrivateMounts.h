#pragma once
#include <fstream>
#include <string>

namespace dravik::test {
// True when the test process runs in its own mount namespace (root only).
extern bool privateMountsAvailable;

// The live mount table's lines for the mount at `mountPoint` alone: a table fixture in which
// nothing else on this machine is read.
inline std::string mountTableOf(const std::string &mountPoint) {
    std::ifstream in("/proc/self/mountinfo");
    std::string line, table;
    while (std::getline(in, line))
        if (line.find(" " + mountPoint + " ") != std::string::npos)
            table += line + "\n";
    return table;
}
} // namespace dravik::test
