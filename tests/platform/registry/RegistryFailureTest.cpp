// What the store does when the disk refuses: a read-only folder, a full disk, a file that is
// not a store. Nothing already stored may be lost and the caller must be told.
#include "tests/platform/registry/StoreFixture.h"

#include "platform/registry/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace dravik::registry::test {
namespace {

using ::testing::HasSubstr;

// Puts the store on folders and disks that refuse writes and feeds it files it cannot parse, then
// checks what stays on disk and what the caller hears. Two channels are kept apart: a refused
// write comes as an exception from the closing or creating call, while an unreadable file is
// listed once by takeProblems. Tests that mount something or make the folder read-only do so in a
// child, which fills a Report of strings for the parent to assert on. seedStore writes a known
// good store and records its bytes in seeded_. It has to run after any mount over dir_, since the
// mount hides what was there.
class RegistryFailure : public StoreFixture {
protected:
    // Also used in children, hence require.
    void seedStore() {
        Registry reg;
        require(reg.openKey(kMainKey, true), "the main key is created");
        reg.writeString("Color1", "16711935");
        reg.closeKey();
        require(reg.openKey(std::string(kMainKey) + "\\C", true), "the key C is created");
        reg.writeString("Label", "System");
        reg.closeKey();
        seeded_ = readBytes(store_);
    }
    // The bytes of the file after both keys were committed. When seedStore runs in a child, only
    // the child's copy is set.
    std::string seeded_;
};

TEST_F(RegistryFailure, AReadOnlyFolderRefusesWritesAndKeepsTheFile) {
    // Without root a plain chmod makes the folder read-only; as root it takes a read-only mount.
    if (const std::string why = privateMountsUnavailable(); ::geteuid() == 0 && !why.empty())
        GTEST_SKIP() << why;
    // Has to come before the folder turns read-only, as the seeding itself needs to write.
    seedStore();
    // The work is done in a child so that the read-only state does not stay with the test runner.
    // Failed assertions in a child would not count in the parent, hence the strings.
    const Report report = runInChild([this](Report &out) {
        makeDirectoryReadOnly(dir_);
        Registry reg;
        out["existingKeyOpens"] = reg.openKey(kMainKey, false) ? "yes" : "no";
        out["reads"] = reg.readString("Color1");
        reg.writeString("Color1", "0");
        out["closeError"] = errorOf([&] { reg.closeKey(); });
        out["createError"] = errorOf([&] { reg.createKey(std::string(kMainKey) + "\\D"); });
        out["openCreateError"] = errorOf([&] { reg.openKey(std::string(kMainKey) + "\\E", true); });
        out["existingCreate"] = errorOf([&] { reg.createKey(std::string(kMainKey) + "\\C"); });
        // A failed commit of the open key's change shows the stored value again at once.
        reg.openKey(kMainKey, false);
        reg.writeString("Color1", "0");
        // Creating F also has to commit the pending Color1, and that commit fails. The key remains
        // open, and the read after it must give the stored 16711935, not the 0 that was never
        // saved.
        out["createWithPending"] = errorOf([&] { reg.createKey(std::string(kMainKey) + "\\F"); });
        out["readAfterFailedCommit"] = reg.readString("Color1");
        out["afterFailure"] = reg.openKey(kMainKey, false) ? reg.readString("Color1") : "closed";
        // Refused writes were already thrown to the caller, so they must not be listed here as
        // well.
        out["problems"] = std::to_string(reg.takeProblems().size());
    });
    // The message is evaluated only if the assertion fails, so at() is not called for a missing
    // entry.
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    // Root meets a read-only mount and other users meet missing folder permissions, so the system
    // gives different reasons.
    const std::string reason = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
    EXPECT_EQ(report.at("existingKeyOpens"), "yes");
    EXPECT_EQ(report.at("reads"), "16711935");
    for (const char *error :
         {"closeError", "createError", "openCreateError", "createWithPending"}) {
        SCOPED_TRACE(error);
        // The message must name the store as well as the system's reason, so a user can tell which
        // file was refused.
        EXPECT_THAT(report.at(error), HasSubstr(store_));
        EXPECT_THAT(report.at(error), HasSubstr(reason));
    }
    EXPECT_EQ(report.at("existingCreate"), "(no error)"); // nothing to write
    EXPECT_EQ(report.at("afterFailure"), "16711935");     // the failed write is not pretended
    EXPECT_EQ(report.at("readAfterFailedCommit"), "16711935");
    EXPECT_EQ(report.at("problems"), "0");
    EXPECT_EQ(readBytes(store_), seeded_);
    // The lock file stays from the seeding. No temp file may be left by the refused saves.
    EXPECT_EQ(directoryEntries(), (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

// Fills a small tmpfs, checks that a save is refused without touching the old file, then makes
// room and checks that the same object can save again.
TEST_F(RegistryFailure, AFullDiskRefusesTheWriteAndKeepsThePreviousFile) {
    if (const std::string why = privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const Report report = runInChild([this](Report &out) {
        // The new mount namespace, made private, keeps the tmpfs out of the parent's view. The
        // files are therefore gone for the parent, and their contents have to travel back in the
        // report.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=64k") != 0)
            throw std::runtime_error(std::string("tmpfs: ") + std::strerror(errno));
        // Seeded only now, because the tmpfs covers whatever dir_ held before.
        seedStore();
        out["seeded"] = seeded_;
        // Fill the disk.
        const int fd = ::open((dir_ + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        // Blocks are written until write fails for lack of space. What is left cannot hold the
        // 30000 bytes saved below.
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);

        Registry reg;
        require(reg.openKey(kMainKey, false), "the main key opens");
        reg.writeString("Big", std::string(30000, 'b'));
        out["error"] = errorOf([&] { reg.closeKey(); });
        out["after"] = readBytes(store_);
        out["tempLeft"] = std::filesystem::exists(store_ + ".tmp") ? "yes" : "no";

        // Room again: the next save goes through.
        std::filesystem::remove(dir_ + "/filler");
        require(reg.openKey(kMainKey, false), "the main key opens again");
        // The refused value must be dropped, not kept as pending; otherwise a later close could
        // write it without being asked.
        out["bigAfterFailure"] = reg.readString("Big").empty() ? "gone" : "kept";
        reg.writeString("Big", std::string(30000, 'b'));
        out["retry"] = errorOf([&] { reg.closeKey(); });
        // A second object reads the value back, so the size does not come from the state of the
        // one that wrote it.
        Registry check;
        check.openKey(kMainKey, false);
        out["bigSize"] = std::to_string(check.readString("Big").size());
    });
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    EXPECT_THAT(report.at("error"), HasSubstr(store_));
    EXPECT_THAT(report.at("error"), HasSubstr("No space left on device"));
    EXPECT_EQ(report.at("after"), report.at("seeded"));
    EXPECT_NE(report.at("seeded").find("Color1"), std::string::npos);
    EXPECT_EQ(report.at("tempLeft"), "no");
    EXPECT_EQ(report.at("bigAfterFailure"), "gone");
    EXPECT_EQ(report.at("retry"), "(no error)");
    EXPECT_EQ(report.at("bigSize"), "30000");
}

// A save of megabytes goes to the file in pieces: the disk filling up after some of them have
// been written refuses the save as a whole.
TEST_F(RegistryFailure, ADiskFillingUpPartWayThroughALargeSaveKeepsThePreviousFile) {
    // Needed for root and ordinary users alike, since only a mount of limited size can fill up
    // here.
    if (const std::string why = privateMountsUnavailable(); !why.empty())
        GTEST_SKIP() << why;
    const Report report = runInChild([this](Report &out) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, "size=3m") != 0)
            throw std::runtime_error(std::string("tmpfs: ") + std::strerror(errno));
        seedStore();
        out["seeded"] = seeded_;

        Registry reg;
        require(reg.openKey(kMainKey, false), "the main key opens");
        // 6 x 1024 x 1024 is 6291456 bytes, twice what the 3 MiB tmpfs holds. The save can start
        // but must run out of room on the way.
        reg.writeString("Big", std::string(6 * 1024 * 1024, 'b'));
        out["error"] = errorOf([&] { reg.closeKey(); });
        out["after"] = readBytes(store_);
        std::string left;
        // Gathers every name other than the store and the lock, so a half-written temp file would
        // show up whatever it is called.
        for (const auto &entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().string() != store_ && !entry.path().string().ends_with(".lock"))
                left += entry.path().filename().string() + " ";
        out["left"] = left;
    });
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    EXPECT_THAT(report.at("error"), HasSubstr("No space left on device"));
    EXPECT_EQ(report.at("after"), report.at("seeded"));
    EXPECT_EQ(report.at("left"), "");
}

struct CorruptCase {
    const char *what;
    std::string bytes;
    int badLine;
    bool mainKeyBefore; // the main key's section comes before the bad line
};

// The two binary cases give their length, 10 and 8, because a string built from the bare literal
// would end at the first zero byte. The literal is split after 7f because the E that follows would
// be read as another hex digit.
std::vector<CorruptCase> corruptCases() {
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    const std::string section = "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\n";
    return {
        {"another header", "Windows Registry Editor Version 4.00\n\n" + section, 1, false},
        {"the older format", "REGEDIT4\n\n" + section, 1, false},
        {"binary junk",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     10),
         1, false},
        {"UTF-16 export", std::string("\xff\xfeW\0i\0n\0", 8), 1, false},
        {"a stray line", header + section + "\"Color1\"=\"1\"\nthis is not a value\n", 5, true},
        {"a value before any key", header + "\"Color1\"=\"1\"\n", 3, false},
        {"an unterminated text", header + section + "\"Label\"=\"half\n\"Color1\"=\"1\"\n", 4,
         true},
        {"a value without a type", header + section + "\"Color1\"=16711935\n", 4, true},
        {"an unclosed key", header + "[HKEY_LOCAL_MACHINE\\Software\n", 3, false},
        {"a key outside any root", header + "[Software\\Olmesta Corporation]\n", 3, false},
        {"a key deletion", header + "[-HKEY_LOCAL_MACHINE\\Software]\n", 3, false},
    };
}

// Runs every case through the same cycle: load, report, set aside, then save anew.
TEST_F(RegistryFailure, ACorruptFileIsSetAsideAndReported) {
    for (const auto &c : corruptCases()) {
        SCOPED_TRACE(c.what);
        // Removes the file left by the previous case, so that exactly one is expected below.
        for (const auto &old : setAsideFiles())
            std::filesystem::remove(old);
        writeBytes(store_, c.bytes);

        Registry reg;
        // What came before the bad line is used, and only that.
        EXPECT_EQ(reg.keyExists(kMainKey), c.mainKeyBefore);
        if (reg.openKey(kMainKey, false)) {
            EXPECT_EQ(reg.readString("Color1"), c.badLine == 5 ? "1" : "");
            EXPECT_EQ(reg.valueNames().size(), c.badLine == 5 ? 1u : 0u);
        }
        const auto problems = reg.takeProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0], HasSubstr(store_));
        EXPECT_THAT(problems[0], HasSubstr("line " + std::to_string(c.badLine) + ":"));
        EXPECT_TRUE(reg.takeProblems().empty()); // told once

        const auto aside = setAsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_THAT(problems[0], HasSubstr(aside[0]));
        EXPECT_EQ(readBytes(aside[0]), c.bytes);
        // The file was moved, not copied, so the path is free for the next save.
        EXPECT_FALSE(std::filesystem::exists(store_));

        // Work goes on, and the set-aside file is left alone.
        ASSERT_TRUE(reg.openKey(kMainKey, true));
        reg.writeString("Color1", "1");
        reg.closeKey();
        EXPECT_EQ(readBytes(aside[0]), c.bytes);
        // A new object reads the file just saved and must find nothing to report.
        EXPECT_TRUE(Registry().takeProblems().empty());
    }
}

// A corrupt file that cannot be set aside is met again at every access: it is said once.
TEST_F(RegistryFailure, ACorruptFileThatCannotBeSetAsideIsReportedOnce) {
    if (const std::string why = privateMountsUnavailable(); ::geteuid() == 0 && !why.empty())
        GTEST_SKIP() << why;
    // Written before the folder becomes read-only. After that the file cannot be renamed, so each
    // access below may meet it again.
    writeBytes(store_, "not a registry file\n");
    const Report report = runInChild([this](Report &out) {
        makeDirectoryReadOnly(dir_);
        Registry reg;
        reg.keyExists(kMainKey);
        reg.openKey(kMainKey, false);
        reg.readString("Color1");
        reg.closeKey();
        reg.keyExists(std::string(kMainKey) + "\\C");
        const auto problems = reg.takeProblems();
        out["count"] = std::to_string(problems.size());
        out["first"] = problems.empty() ? "" : problems[0];
    });
    // Five calls touched the store, but a repeated problem must not pile up in the list.
    EXPECT_EQ(report.at("count"), "1");
    EXPECT_THAT(report.at("first"), HasSubstr(store_));
    EXPECT_EQ(readBytes(store_), "not a registry file\n");
}

TEST_F(RegistryFailure, SetAsideFilesNeverReplaceEachOther) {
    for (int i = 0; i < 3; ++i) {
        writeBytes(store_, "garbage " + std::to_string(i) + "\n");
        Registry reg;
        // No key is opened: creating the object and asking for its problems is enough to have the
        // file read and set aside.
        EXPECT_EQ(reg.takeProblems().size(), 1u);
    }
    const auto aside = setAsideFiles(); // all within the same second or so
    ASSERT_EQ(aside.size(), 3u);
    // Comparing contents shows that no set-aside file took the name of another: a replaced one
    // would leave its text missing from the set.
    std::set<std::string> contents;
    for (const auto &name : aside)
        contents.insert(readBytes(name));
    EXPECT_EQ(contents, (std::set<std::string>{"garbage 0\n", "garbage 1\n", "garbage 2\n"}));
}

// The file is good when the key is opened and spoiled before the close, so it is the commit that
// meets the bad line. It has to set the file aside and write the good part together with the
// pending Color2.
TEST_F(RegistryFailure, AFileSpoiledBeforeACommitIsSetAsideAndItsGoodPartKept) {
    seedStore();
    Registry reg;
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    reg.writeString("Color2", "2");
    const std::string spoiled = seeded_ + "<<< hand edit gone wrong\n";
    writeBytes(store_, spoiled);
    reg.closeKey();

    const auto aside = setAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0]), spoiled);
    const auto problems = reg.takeProblems();
    ASSERT_EQ(problems.size(), 1u);
    // The seeded text ends with its eighth line, so the appended one is the ninth.
    EXPECT_THAT(problems[0], HasSubstr("line 9:"));
    Registry check;
    ASSERT_TRUE(check.openKey(kMainKey, false));
    EXPECT_EQ(check.readString("Color2"), "2");
    EXPECT_EQ(check.readString("Color1"), "16711935"); // it stood before the spoiled line
    ASSERT_TRUE(check.openKey(std::string(kMainKey) + "\\C", false));
    // The writer never opened C, so its value can only come from the good part of the spoiled
    // file.
    EXPECT_EQ(check.readString("Label"), "System");
}

TEST_F(RegistryFailure, AMissingOrEmptyFileIsAnEmptyStore) {
    for (const char *bytes : {"", "\n\n", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(bytes);
        // An entry without bytes writes no file, which makes it the missing-store case; the others
        // have only line feeds or a byte order mark.
        if (*bytes)
            writeBytes(store_, bytes);
        Registry reg;
        EXPECT_FALSE(reg.keyExists(kMainKey));
        EXPECT_FALSE(reg.openKey(kMainKey, false));
        // With no key open a read gives an empty text; it does not throw.
        EXPECT_EQ(reg.readString("Color1"), "");
        EXPECT_TRUE(reg.takeProblems().empty());
        EXPECT_TRUE(setAsideFiles().empty());
    }
}

// A key's name stands on one line in brackets. A line break in it would end that line early, and
// the rest, such as Injected], would be read as a line of its own and spoil the store.
TEST_F(RegistryFailure, AKeyNameALineCannotHoldIsRefused) {
    Registry reg;
    EXPECT_THROW(reg.createKey("Software\nInjected]"), RegistryError);
    EXPECT_THROW(reg.openKey("Software\rX", true), RegistryError);
    // Opening without creating writes nothing, so the name is simply not found and no exception is
    // due.
    EXPECT_FALSE(reg.openKey("Software\nX", false));
    // The refusal comes before anything is saved, so not even an empty store is left behind.
    EXPECT_FALSE(std::filesystem::exists(store_));
}

} // namespace
} // namespace dravik::registry::test
