/*
 * Answers volume queries from maps that the test fills, and records the scans and some of the
 * queries for it to check. Each query looks its letter up afresh, so a changed entry shows at the
 * next call without a new scan. Mount points are kept apart from the drives, so a drive can exist
 * without being mounted.
 */
#pragma once
// A volume layer double: drives are whatever the test puts into the map.
#include "platform/volumes/VolumeQueries.h"

#include <map>
#include <string>
#include <vector>

namespace dravik::testing {

// The defaults make a readable fixed drive, so a test sets only what differs; an emptied optional
// makes the matching query return nothing.
struct FakeDrive {
    int type = volumes::DRIVE_FIXED;
    std::optional<volumes::VolumeInformation> info = volumes::VolumeInformation{"DATA", "ext4"};
    std::optional<volumes::FreeSpace> space = volumes::FreeSpace{1000, 4000};
    std::optional<std::string> remote;
};

class FakeVolumes : public volumes::VolumeQueries {
public:
    std::map<char, FakeDrive> drives;
    std::map<char, std::vector<std::string>> mounts; // where each drive is mounted, if anywhere
    std::vector<char> scans;                         // the letter of each beginScan (0: all)
    std::map<char, int> volumeQueries;               // volumeInformation calls per letter
    std::map<char, int> remoteQueries;

    void beginScan(char onlyLetter) override { scans.push_back(onlyLetter); }
    int driveType(char letter) override {
        auto it = drives.find(letter);
        return it == drives.end() ? volumes::DRIVE_NO_ROOT_DIR : it->second.type;
    }
    // Counts before the lookup, so a query for a letter without a drive counts too.
    std::optional<volumes::VolumeInformation> volumeInformation(char letter) override {
        ++volumeQueries[letter];
        auto it = drives.find(letter);
        return it == drives.end() ? std::nullopt : it->second.info;
    }
    std::optional<volumes::FreeSpace> diskFreeSpace(char letter) override {
        auto it = drives.find(letter);
        return it == drives.end() ? std::nullopt : it->second.space;
    }
    std::optional<std::string> remotePath(char letter) override {
        ++remoteQueries[letter];
        auto it = drives.find(letter);
        return it == drives.end() ? std::nullopt : it->second.remote;
    }
    // An absent letter and an empty list both give an empty string; front() must not be called on
    // an empty vector.
    std::string mountPoint(char letter) override {
        auto it = mounts.find(letter);
        return it == mounts.end() || it->second.empty() ? std::string() : it->second.front();
    }
    std::vector<std::string> mountPoints(char letter) override {
        auto it = mounts.find(letter);
        return it == mounts.end() ? std::vector<std::string>() : it->second;
    }
    std::string deviceNode(char) override { return {}; }
};

} // namespace dravik::testing
