// The stored form of a drive's favourites on a store in a temporary file.
#include "tests/links/LinksFixture.h"

#include "settings/QueuedSaves.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace dravik {
namespace {

// Runs RewriteLinkValues against a store file in a temporary folder and checks what the file holds
// afterwards. SetUp points DRAVIK_REGISTRY at that file, rewrite() queues one write and waits for
// its outcome, and values() reads the result back through a Registry of its own. Lists go in
// oldest first, and the order of the values is part of each comparison.
class LinkValues : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("registry.reg"));
        qputenv("DRAVIK_REGISTRY", path.toUtf8());
    }
    // Opens the key without creating it, so a drive with no key gives an empty list and the check
    // itself adds nothing to the store.
    std::vector<std::pair<std::string, std::string>> values(int slot) const {
        registry::Registry reg(path.toStdString());
        std::vector<std::pair<std::string, std::string>> out;
        if (reg.openKey(layout::driveKey(slot), false))
            for (const std::string &name : reg.valueNames())
                out.emplace_back(name, reg.readString(name));
        return out;
    }
    // The rewrite's outcome, whenever it comes.
    LinkWrite rewrite(int slot, const FolderLinks &links) {
        // Stays empty until the callback runs, which tells a missing outcome from a reported
        // failure.
        std::optional<LinkWrite> outcome;
        RewriteLinkValues(slot, links, saves, [&outcome](const LinkWrite &w) { outcome = w; });
        // The callback fills the local outcome, so the queue has to be drained before that is
        // read.
        saves.finish(std::chrono::seconds(30));
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(LinkWrite{false, QStringLiteral("no outcome")});
    }
    QTemporaryDir dir;
    QString path;
    // Declared after dir, so it is destroyed first, while the folder still exists.
    QueuedSaves saves;
};

TEST_F(LinkValues, WritesOldestFirstAndReplacesEveryLinkValueButNothingElse) {
    {
        // The inner block ends this Registry's life before the rewrite works on the same file.
        registry::Registry reg(path.toStdString());
        reg.openKey(layout::driveKey(5), true);
        reg.writeString("Link1", "/old/1");
        reg.writeString("Label", "Media");
        // This name and LINK must both go while Linz stays: "link" counts anywhere in a name and
        // in any case.
        reg.writeString("MyLinkX", "foreign");
        reg.writeString("LINK", "another spelling of the same mark");
        reg.writeString("Linz", "not a link");
        reg.writeString("Link2", "/old/2");
        reg.closeKey();
    }
    const LinkWrite w = rewrite(5, {"/new/a", "/new/b", "/new/c"});
    EXPECT_TRUE(w.saved);
    EXPECT_TRUE(w.notice.isEmpty());
    using V = std::vector<std::pair<std::string, std::string>>;
    // Link1 stood first in the seeded key but now follows Linz, so the old link values were
    // removed and the new ones appended.
    EXPECT_EQ(values(5), V({{"Label", "Media"},
                            {"Linz", "not a link"},
                            {"Link1", "/new/a"},
                            {"Link2", "/new/b"},
                            {"Link3", "/new/c"}}));
    // Written over in place once they are ours, the last one dropped.
    EXPECT_TRUE(rewrite(5, {"/new/a", "/new/c"}).saved);
    EXPECT_EQ(
        values(5),
        V({{"Label", "Media"}, {"Linz", "not a link"}, {"Link1", "/new/a"}, {"Link2", "/new/c"}}));
    EXPECT_TRUE(rewrite(5, {}).saved);
    EXPECT_EQ(values(5), V({{"Label", "Media"}, {"Linz", "not a link"}}));
    EXPECT_TRUE(values(4).empty()) << "other drives are untouched";
}

TEST_F(LinkValues, PathsAreStoredByteForByte) {
    // The last path is not valid UTF-8, so a detour through QString would change its bytes. The
    // escape \xfc ends at the s, which is no hex digit.
    const FolderLinks odd = {"/a \"q\" \\ b", "/日本/Ägypten", "-rf", "/x=\"y\"",
                             "/srv/m\xfcsic \xff\xfe"};
    ASSERT_TRUE(rewrite(1, odd).saved);
    registry::Registry reg(path.toStdString());
    ASSERT_TRUE(reg.openKey(layout::driveKey(1), false));
    for (qsizetype k = 0; k < odd.size(); ++k)
        EXPECT_EQ(reg.readString("Link" + std::to_string(k + 1)), odd[k].toStdString());
}

TEST_F(LinkValues, ARefusalLeavesTheStoreAsItWasAndSaysWhere) {
    // Written while the folder still accepts writes, so there is a stored favourite to lose.
    ASSERT_TRUE(rewrite(2, {"/kept"}).saved);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    if (!test::makeReadOnly(dir.path()))
        GTEST_SKIP() << "needs root for a read-only bind mount in a private mount namespace";
    const LinkWrite w = rewrite(2, {"/new"});
    EXPECT_FALSE(w.saved);
    EXPECT_TRUE(w.notice.contains(path)) << w.notice.toStdString();
    // Slots count from C as 1, so slot 2 is drive D.
    EXPECT_TRUE(w.notice.contains("drive D")) << w.notice.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The file is still open on this mount, so a plain unmount would report it busy; MNT_DETACH
    // does not wait for it.
    umount2(dir.path().toLocal8Bit().constData(), MNT_DETACH);
    EXPECT_FALSE(rewrite(0, {"/x"}).saved);
}

} // namespace
} // namespace dravik
