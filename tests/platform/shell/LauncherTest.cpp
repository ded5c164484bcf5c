// The file URL a folder is handed over as: every byte of the path comes back out of it, in
// whatever encoding the name was written.
#include "platform/shell/Launcher.h"

#include <gtest/gtest.h>

namespace dravik {
namespace {

TEST(FolderUrl, CarriesEveryByteOfThePath) {
    const QByteArray paths[] = {
        "/srv/caf\xe9",                                     // Latin-1, not UTF-8
        "/home/me/Tom & \"Jerry\" it's/-rf \xc3\x84gypten", // UTF-8 with a shell's specials
        "/a b/#?%25;=+",                                    // what a URL would read as its parts
        "/",
    };
    for (const QByteArray &path : paths) {
        const QUrl url = folderUrl(path);
        ASSERT_TRUE(url.isValid()) << path.toStdString();
        EXPECT_EQ(url.scheme(), "file");
        EXPECT_TRUE(url.host().isEmpty());
        EXPECT_FALSE(url.hasQuery());
        EXPECT_FALSE(url.hasFragment());
        const QByteArray encoded = url.toEncoded();
        ASSERT_TRUE(encoded.startsWith("file:///")) << encoded.toStdString();
        EXPECT_EQ(QByteArray::fromPercentEncoding(encoded.mid(7)), path) << encoded.toStdString();
    }
    EXPECT_EQ(folderUrl("/srv/caf\xe9").toEncoded(), "file:///srv/caf%E9");
}

} // namespace
} // namespace dravik
