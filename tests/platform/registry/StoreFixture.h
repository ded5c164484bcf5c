#pragma once
// A store in a fresh temporary directory, and a way to run code in a child process (for
// concurrent writers, killed writers and private mount namespaces).
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dravik::registry::test {

inline constexpr const char *kMainKey = "Software\\Olmesta Corporation\\Dravik";

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string readBytes(const std::string &path) const;
    void writeBytes(const std::string &path, const std::string &bytes) const;
    // File names in the directory, sorted.
    std::vector<std::string> directoryEntries() const;
    // Entries whose name starts with "registry.reg.unreadable-".
    std::vector<std::string> setAsideFiles() const;

    std::string dir_;
    std::string store_; // dir_ + "/registry.reg"
};

// Runs body in a forked child. body fills a report of named facts that the parent checks;
// an exception in the child is reported as "exception".
using Report = std::map<std::string, std::string>;

// In a child, where a failed gtest assertion would not reach the parent: throws.
void require(bool condition, const char *what);

// The message of the RegistryError that action throws, or "(no error)".
std::string errorOf(const std::function<void()> &action);
Report runInChild(const std::function<void(Report &)> &body);

// Makes `dir` read-only for this process: a read-only bind mount in a private mount
// namespace when root (chmod does not stop root), else chmod 0555. Call in a child.
void makeDirectoryReadOnly(const std::string &dir);

// Why this process cannot mount in a private mount namespace of its own (not root, a
// container without the right, "/" not a mount point); empty when it can.
std::string privateMountsUnavailable();

} // namespace dravik::registry::test
