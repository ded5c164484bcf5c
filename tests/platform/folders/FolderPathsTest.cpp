// Folder paths as bytes: cleaned, joined and tested for lying inside a drive.
#include "platform/folders/FolderPaths.h"

#include <gtest/gtest.h>

namespace dravik::folders {
namespace {

// "/srv/./share/../media" drops the dot, then ".." removes "share", leaving "/srv/media"; above
// the root ".." has no effect. "..x" is an ordinary name, and a relative or empty path gives "".
TEST(FolderPaths, CleanedAsShownWithTheirBytesKept) {
    const std::pair<std::string, std::string> cases[] = {
        {"/", "/"},
        {"//srv//share/", "/srv/share"},
        {"/srv/./share/../media", "/srv/media"},
        {"/..", "/"},
        {"/srv/caf\xe9/..x", "/srv/caf\xe9/..x"},
        {"relative/path", ""},
        {"", ""},
    };
    for (const auto &[path, clean] : cases)
        EXPECT_EQ(cleanPath(path), clean) << path;
}

TEST(FolderPaths, InsideMeansTheRootOrBelowIt) {
    EXPECT_TRUE(inside("/media/usb", "/media/usb"));
    EXPECT_TRUE(inside("/media/usb", "/media/usb/caf\xe9"));
    // A shared prefix is not enough: after the root must come the end or a slash.
    EXPECT_FALSE(inside("/media/usb", "/media/usb2"));
    EXPECT_FALSE(inside("/media/usb", "/media"));
    EXPECT_TRUE(inside("/", "/etc"));
    // An empty root contains nothing, unlike "/".
    EXPECT_FALSE(inside("", "/etc"));
    EXPECT_EQ(joined("/", "etc"), "/etc");
    EXPECT_EQ(joined("/srv", "caf\xe9"), "/srv/caf\xe9");
}

} // namespace
} // namespace dravik::folders
