// The letter map: lowest free letter at first sight, kept for good, pinnable, and taken over
// from the drive unseen longest once all 23 are in use; and its layout in the real store.
#include "platform/volumes/LetterMap.h"
#include "platform/registry/Registry.h"
#include "platform/registry/SaveQueue.h"
#include "platform/volumes/RegistryLetterStore.h"
#include "tests/platform/volumes/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace dravik::volumes {
namespace {

std::vector<std::string> drives(int from, int to) // "d<from>" .. "d<to>"
{
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back(std::string(1, 'd').append(std::to_string(i)));
    return out;
}

TEST(LetterMapTest, LowestFreeLetterAtFirstSightKeptWhileAway) {
    MemoryLetterStore store;
    LetterMap map(store);
    EXPECT_EQ(map.update({"a", "b", "c"}, 10),
              (std::map<std::string, char>{{"a", 'D'}, {"b", 'E'}, {"c", 'F'}}));
    // b unplugged: its letter stays reserved, a newcomer takes the next free one.
    EXPECT_EQ(map.update({"a", "c", "n"}, 20),
              (std::map<std::string, char>{{"a", 'D'}, {"c", 'F'}, {"n", 'G'}}));
    EXPECT_EQ(map.update({"b"}, 30).at("b"), 'E');
    EXPECT_EQ(store.table()[letterIndex('E')].identity, "b");
}

TEST(LetterMapTest, WritesTheStoreOnlyWhenTheMapChanges) {
    MemoryLetterStore store;
    LetterMap map(store);
    map.update({"a", "b"}, 10);
    EXPECT_EQ(store.saves(), 1);
    map.update({"a", "b"}, 20);
    map.update({"b", "a"}, 30);
    EXPECT_EQ(store.saves(), 1);
    map.update({"a"}, 40); // b went away: stamped with the last scan that saw it
    EXPECT_EQ(store.saves(), 2);
    EXPECT_EQ(store.table()[letterIndex('E')].lastSeen, 30);
    map.update({"a"}, 50);
    EXPECT_EQ(store.saves(), 2);
}

TEST(LetterMapTest, RestartKeepsLetters) {
    MemoryLetterStore store;
    {
        LetterMap first(store);
        first.update({"a", "b", "c"}, 10);
    }
    store.edit(store.table()); // as if read back from disk
    LetterMap second(store);
    EXPECT_EQ(second.update({"c", "x"}, 20), (std::map<std::string, char>{{"c", 'F'}, {"x", 'G'}}));
}

TEST(LetterMapTest, PinnedByEditingTheStore) {
    MemoryLetterStore store;
    LetterMap map(store);
    map.update({"a"}, 10);
    LetterTable edited = store.table();
    edited[letterIndex('D')] = {};
    edited[letterIndex('Q')].identity = "a";
    edited[letterIndex('R')].identity = "a"; // named twice by hand: the lower letter wins
    store.edit(edited);
    EXPECT_EQ(map.update({"a", "b"}, 20), (std::map<std::string, char>{{"a", 'Q'}, {"b", 'D'}}));
}

TEST(LetterMapTest, OutOfLettersTakesOverTheDriveUnseenLongest) {
    MemoryLetterStore store;
    LetterMap map(store);
    EXPECT_EQ(map.update(drives(1, 23), 100).size(), 23u); // D..Z all taken
    map.update(drives(2, 23), 200);                        // d1 (D) last seen at 100
    std::vector<std::string> without7 = drives(2, 23);
    without7.erase(without7.begin() + 5); // d7 (J) last seen at 200
    map.update(without7, 300);

    std::vector<std::string> now = without7;
    now.push_back("new1");
    auto letters = map.update(now, 400);
    EXPECT_EQ(letters.at("new1"), 'D');
    now.push_back("new2");
    letters = map.update(now, 500);
    EXPECT_EQ(letters.at("new2"), 'J');
    // Every letter now belongs to a drive that is present: no letter for a 24th drive.
    now.push_back("new3");
    letters = map.update(now, 600);
    EXPECT_EQ(letters.count("new3"), 0u);
    EXPECT_EQ(letters.size(), 23u);
    // d1 comes back: it lost its letter and waits for one like any newcomer.
    EXPECT_EQ(map.update({"d1"}, 700).at("d1"), 'D');
}

TEST(LetterMapTest, UnseenLongestHoldsAcrossRestarts) {
    MemoryLetterStore store;
    {
        LetterMap firstRun(store);
        firstRun.update(drives(1, 23), 0); // all 23 letters taken
        firstRun.update(drives(1, 23), 50000);
        firstRun.update(drives(2, 23), 50001);  // d1 (D) unplugged, last seen at 50000
        firstRun.update(drives(2, 23), 100000); // d2 (E) still here when the program ends
    }
    // d2 was unplugged while the program was not running; d1 has been away far longer.
    store.edit(store.table());
    LetterMap secondRun(store);
    std::vector<std::string> now = drives(3, 23);
    now.push_back("new");
    EXPECT_EQ(secondRun.update(now, 200000).at("new"), 'D');
}

TEST(LetterMapTest, DrivesThatStayPresentAreRestampedAtMostHourly) {
    MemoryLetterStore store;
    LetterMap map(store);
    map.update({"a"}, 0);
    const int saves = store.saves();
    for (std::int64_t t = 1; t < 3600; t += 60)
        map.update({"a"}, t);
    EXPECT_EQ(store.saves(), saves);
    map.update({"a"}, 3600);
    EXPECT_EQ(store.saves(), saves + 1);
    EXPECT_EQ(store.table()[letterIndex('D')].lastSeen, 3600);
}

TEST(LetterMapTest, HandEditedStampsDecideTheTakeOver) {
    MemoryLetterStore store;
    LetterTable table;
    for (int i = 0; i < kMappedLetters; ++i)
        table[static_cast<size_t>(i)] = {"old" + std::to_string(i), 1000 + i};
    table[letterIndex('T')].lastSeen = 0; // never recorded: oldest of all
    store.edit(table);
    LetterMap map(store);
    EXPECT_EQ(map.update({"fresh"}, 5000).at("fresh"), 'T');
}

class RegistryLetterStoreTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    std::string path_ = dir_ / "registry.reg";
};

TEST_F(RegistryLetterStoreTest, TableRoundTripsInMountManagerLayout) {
    RegistryLetterStore store(path_);
    ASSERT_TRUE(store.loadIfChanged()); // first call always gives the (empty) table
    LetterTable table;
    table[letterIndex('D')] = {"uuid:1234-ABCD", 1718000000};
    table[letterIndex('Z')] = {"net://server/share\\with\"quote", 0};
    store.save(table);
    ASSERT_TRUE(registry::SaveQueue::shared().waitIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(store.takeProblems().empty());
    EXPECT_FALSE(store.loadIfChanged()); // our own write is not an edit

    registry::Registry reg(path_);
    ASSERT_TRUE(reg.openKey("SYSTEM\\MountedDevices", false));
    EXPECT_EQ(reg.readString("\\DosDevices\\D:"), "uuid:1234-ABCD");
    EXPECT_EQ(reg.readString("\\DosDevices\\Z:"), "net://server/share\\with\"quote");
    EXPECT_EQ(reg.valueNames().size(), 2u);
    reg.closeKey();
    ASSERT_TRUE(reg.openKey("SYSTEM\\MountedDevices\\LastSeen", false));
    EXPECT_EQ(reg.readString("\\DosDevices\\D:"), "1718000000");
    EXPECT_EQ(reg.valueNames().size(), 1u);
    reg.closeKey();

    RegistryLetterStore again(path_);
    const auto loaded = again.loadIfChanged();
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)[letterIndex('D')].identity, "uuid:1234-ABCD");
    EXPECT_EQ((*loaded)[letterIndex('D')].lastSeen, 1718000000);
    EXPECT_EQ((*loaded)[letterIndex('Z')].identity, "net://server/share\\with\"quote");
    EXPECT_EQ((*loaded)[letterIndex('E')].identity, "");
}

TEST_F(RegistryLetterStoreTest, HandEditsArePickedUpAndFreedLettersRemoved) {
    RegistryLetterStore store(path_);
    LetterMap map(store);
    map.update({"uuid:a", "uuid:b"}, 10);
    // Edited by hand once the program's save is written.
    ASSERT_TRUE(registry::SaveQueue::shared().waitIdle(std::chrono::seconds(10)));
    {
        registry::Registry reg(path_);
        reg.openKey("SYSTEM\\MountedDevices", true);
        reg.deleteValue("\\DosDevices\\D:");
        reg.writeString("\\DosDevices\\P:", "uuid:a");
        reg.closeKey();
    }
    EXPECT_EQ(map.update({"uuid:a", "uuid:b"}, 20).at("uuid:a"), 'P');

    LetterTable table = map.table();
    table[letterIndex('P')] = {};
    store.save(table);
    ASSERT_TRUE(registry::SaveQueue::shared().waitIdle(std::chrono::seconds(10)));
    registry::Registry reg(path_);
    ASSERT_TRUE(reg.openKey("SYSTEM\\MountedDevices", false));
    EXPECT_EQ(reg.valueNames(), std::vector<std::string>{"\\DosDevices\\E:"});
}

} // namespace
} // namespace dravik::volumes
