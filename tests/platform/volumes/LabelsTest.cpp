// Labels as lsblk shows them: udev's \xNN escapes undone (spaces, slashes, bytes of UTF-8
// text), and the /dev/disk/by-* links read as the last resort.
#include "platform/volumes/UdevFacts.h"
#include "tests/platform/volumes/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace dravik::volumes {
namespace {

TEST(UdevEscapesTest, DecodesWhatUdevEncodesAndKeepsTheRest) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"My\\x20Disk", "My Disk"},
        {"a\\x2fb\\x5cc", "a/b\\c"},
        {"\\xc3\\xa9t\\xc3\\xa9", "\xc3\xa9t\xc3\xa9"}, // "été" escaped byte by byte
        {"Été Ü", "Été Ü"},                             // valid UTF-8 left as it is
        {"\\x41", "A"},                                 // at the very end
        {"end\\x4", "end\\x4"},                         // cut short: kept literally
        {"\\xZZ", "\\xZZ"},                             // not hex
        {"back\\", "back\\"},
        {"\\X20", "\\X20"}, // udev writes a small x only
        {"", ""},
    };
    for (const auto &[encoded, decoded] : cases)
        EXPECT_EQ(decodeUdevEscapes(encoded), decoded) << encoded;
}

TEST(DiskLinksTest, LabelAndIdsOfTheDeviceTheLinksPointAt) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const std::string device = dir / "dev/sdz1";
    test::writeFile(device, "");
    test::writeFile(dir / "dev/sdz2", "");
    const std::string links = dir / "disk";
    for (const char *kind : {"by-label", "by-uuid", "by-partuuid"})
        fs::create_directories(links + "/" + kind);
    fs::create_symlink("../../dev/sdz2", links + "/by-label/Other");
    fs::create_symlink("../../dev/sdz1", links + "/by-label/My\\x20Disk\\x2f\xc3\x9c");
    fs::create_symlink("../../dev/sdz1", links + "/by-uuid/1234-ABCD");
    fs::create_symlink("../../dev/sdz1", links + "/by-partuuid/0001-01");
    char real[PATH_MAX];
    ASSERT_TRUE(::realpath(device.c_str(), real));

    const FileSystemFacts f = UdevFacts::fromDiskLinks(real, links);
    EXPECT_EQ(f.label, "My Disk/\xc3\x9c");
    EXPECT_EQ(f.uuid, "1234-ABCD");
    EXPECT_EQ(f.partUuid, "0001-01");

    const FileSystemFacts none = UdevFacts::fromDiskLinks(real, dir / "missing");
    EXPECT_EQ(none.label, "");
    EXPECT_EQ(none.uuid, "");
}

} // namespace
} // namespace dravik::volumes
