// The store under odd paths, other users and big files: nothing at the store path that is not
// a plain settings file is moved, written or waited on, and nothing another user put there
// redirects or stops a save.
#include "tests/platform/registry/StoreFixture.h"

#include "platform/registry/Registry.h"
#include "platform/registry/StoreFile.h"
#include "platform/registry/StoreLock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

namespace dravik::registry::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Names = std::vector<std::string>;

constexpr uid_t kOtherUser = 65534; // nobody
constexpr gid_t kOtherGroup = 65534;

struct stat statOf(const std::string &path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// Runs body in a child acting as the other user; a hang ends it after `seconds`.
Report asOtherUser(const std::function<void(Report &)> &body, unsigned seconds = 20) {
    return runInChild([&](Report &out) {
        ::alarm(seconds);
        require(::setgid(kOtherGroup) == 0 && ::setuid(kOtherUser) == 0, "setuid");
        body(out);
    });
}

Report withDeadline(const std::function<void(Report &)> &body, unsigned seconds = 20) {
    return runInChild([&](Report &out) {
        ::alarm(seconds); // a store that waits on a FIFO would otherwise hang the test
        body(out);
    });
}

void writeValue(const std::string &path, const std::string &name, const std::string &value) {
    Registry reg(path);
    require(reg.openKey(kMainKey, true), "the main key opens");
    reg.writeString(name, value);
    reg.closeKey();
}

class RegistryHostile : public StoreFixture {
protected:
    // A folder anyone may write in, as /tmp is; owned by `owner`.
    std::string sharedFolder(uid_t owner = 0) {
        const std::string shared = dir_ + "/shared";
        std::filesystem::create_directory(shared);
        EXPECT_EQ(::chown(shared.c_str(), owner, owner == 0 ? 0 : kOtherGroup), 0);
        EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
        EXPECT_EQ(::chmod(dir_.c_str(), 0755), 0);
        return shared;
    }
    void needRoot() {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to act as a second user (uid " << kOtherUser << ")";
    }
};

// --- What is not a plain file ---------------------------------------------------------------

struct NotAFileCase {
    const char *what;
    const char *kind; // as the notice names it
    bool throughLink;
};
void PrintTo(const NotAFileCase &c, std::ostream *os) { *os << c.what; }

class NotAFile : public RegistryHostile, public ::testing::WithParamInterface<NotAFileCase> {};

// Makes the thing the case names at path; "" when this process cannot.
std::string makeThing(const std::string &kind, const std::string &path) {
    if (kind == "a directory")
        return ::mkdir(path.c_str(), 0700) == 0 ? "" : std::strerror(errno);
    if (kind == "a named pipe (FIFO)")
        return ::mkfifo(path.c_str(), 0600) == 0 ? "" : std::strerror(errno);
    if (kind == "a character device") {
        if (::geteuid() != 0)
            return "needs root for mknod";
        return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0 ? "" // /dev/zero's
                                                                         : std::strerror(errno);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound ? "" : std::strerror(errno);
}

TEST_P(NotAFile, IsReportedLeftAloneAndNeverWaitedOn) {
    const NotAFileCase &c = GetParam();
    const std::string thing = dir_ + "/thing";
    if (const std::string why = makeThing(c.kind, thing); !why.empty())
        GTEST_SKIP() << why;
    const std::string path = c.throughLink ? store_ : thing;
    if (c.throughLink)
        std::filesystem::create_symlink("thing", store_);
    const struct stat before = statOf(thing);
    const Names entries = directoryEntries();

    const Report report = withDeadline([&](Report &out) {
        Registry reg(path);
        out["exists"] = reg.keyExists(kMainKey) ? "yes" : "no";
        const auto problems = reg.takeProblems();
        out["problems"] = std::to_string(problems.size());
        out["problem"] = problems.empty() ? "" : problems[0];
        out["commit"] = errorOf([&] { reg.openKey(kMainKey, true); });
        out["again"] = std::to_string(reg.takeProblems().size());
        Registry other(path);
        out["create"] = errorOf([&] { other.createKey(kMainKey); });
    });
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    EXPECT_EQ(report.at("exists"), "no");
    ASSERT_EQ(report.at("problems"), "1");
    EXPECT_THAT(report.at("problem"), HasSubstr(path));
    EXPECT_THAT(report.at("problem"), HasSubstr(std::string("is ") + c.kind));
    if (c.throughLink) {
        EXPECT_THAT(report.at("problem"), HasSubstr(thing));
    }
    for (const char *refused : {"commit", "create"}) {
        SCOPED_TRACE(refused);
        EXPECT_THAT(report.at(refused), HasSubstr(path));
        EXPECT_THAT(report.at(refused), HasSubstr(c.kind));
    }
    EXPECT_EQ(report.at("again"), "0"); // said once

    // Nothing moved, replaced or made beside it: no set-aside copy, no lock, no temp file.
    const struct stat after = statOf(thing);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(directoryEntries(), entries);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotAFile,
    ::testing::Values(NotAFileCase{"directory", "a directory", false},
                      NotAFileCase{"fifo", "a named pipe (FIFO)", false},
                      NotAFileCase{"character device", "a character device", false},
                      NotAFileCase{"socket", "a socket", false},
                      NotAFileCase{"link to a directory", "a directory", true},
                      NotAFileCase{"link to a fifo", "a named pipe (FIFO)", true},
                      NotAFileCase{"link to a character device", "a character device", true},
                      NotAFileCase{"link to a socket", "a socket", true}),
    [](const auto &row) {
        std::string name;
        for (const char *p = row.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A store the user cannot read may well hold their settings: it stays where it is.
TEST_F(RegistryHostile, AFileThatCannotBeReadIsLeftInPlace) {
    writeValue(store_, "Color1", "1");
    const std::string bytes = readBytes(store_);
    ASSERT_EQ(::chmod(store_.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    const auto run = [this](Report &out) {
        Registry reg;
        out["exists"] = reg.keyExists(kMainKey) ? "yes" : "no";
        const auto problems = reg.takeProblems();
        out["problem"] = problems.empty() ? "" : problems[0];
        out["commit"] = errorOf([&] { reg.createKey(kMainKey); });
    };
    // Root reads anything: the other user meets the closed file.
    const Report report = ::geteuid() == 0 ? asOtherUser(run) : withDeadline(run);
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    EXPECT_EQ(report.at("exists"), "no");
    EXPECT_THAT(report.at("problem"), HasSubstr("Permission denied"));
    EXPECT_THAT(report.at("commit"), HasSubstr("Permission denied"));
    EXPECT_TRUE(setAsideFiles().empty());
    ::chmod(store_.c_str(), 0600);
    EXPECT_EQ(readBytes(store_), bytes);
}

// --- Other users in a shared folder -----------------------------------------------------------

struct LinkOwnerCase {
    const char *what;
    bool linkByOther;
    bool folderOfOther;
    bool followed;
};
void PrintTo(const LinkOwnerCase &c, std::ostream *os) { *os << c.what; }

class SharedFolderLink : public RegistryHostile,
                         public ::testing::WithParamInterface<LinkOwnerCase> {};

// As the kernel's protected_symlinks rule has it: in a sticky folder anyone may write in, a
// link is followed only if it is the user's own or the folder owner's.
TEST_P(SharedFolderLink, IsFollowedOnlyWhereTheKernelWouldFollowIt) {
    needRoot();
    const LinkOwnerCase &c = GetParam();
    const std::string shared = sharedFolder(c.folderOfOther ? kOtherUser : 0);
    const std::string victim = dir_ + "/victim.reg";
    writeBytes(victim, "precious, not a store\n");
    const std::string path = shared + "/registry.reg";
    const auto plant = [&](Report &) {
        require(::symlink(victim.c_str(), path.c_str()) == 0, "symlink");
    };
    const Report planted = c.linkByOther ? asOtherUser(plant) : runInChild(plant);
    ASSERT_EQ(planted.count("exception"), 0u) << planted.at("exception");

    Registry reg(path);
    EXPECT_FALSE(reg.keyExists(kMainKey));
    const auto problems = reg.takeProblems();
    ASSERT_EQ(problems.size(), 1u);
    if (c.followed) {
        // The victim file is read (it is not a store) and set aside, as any corrupt store.
        EXPECT_THAT(problems[0], HasSubstr(victim));
        EXPECT_THAT(problems[0], HasSubstr("line 1"));
    } else {
        EXPECT_THAT(problems[0], HasSubstr(path));
        EXPECT_THAT(problems[0], HasSubstr("another user (uid 65534)"));
        EXPECT_THAT(errorOf([&] { reg.createKey(kMainKey); }), HasSubstr("not followed"));
        EXPECT_EQ(readBytes(victim), "precious, not a store\n");
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        EXPECT_FALSE(std::filesystem::exists(shared + "/registry.reg.lock"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SharedFolderLink,
                         ::testing::Values(LinkOwnerCase{"OthersLink", true, false, false},
                                           LinkOwnerCase{"OwnLink", false, false, true},
                                           LinkOwnerCase{"FolderOwnersLink", true, true, true}),
                         [](const auto &row) { return std::string(row.param.what); });

TEST_F(RegistryHostile, AnotherUsersLockFileIsRefusedAtOnce) {
    needRoot();
    const std::string shared = sharedFolder();
    const std::string path = shared + "/registry.reg";
    const Report planted = asOtherUser([&](Report &) {
        const int fd = ::open((path + ".lock").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        require(fd >= 0, "the lock file is made");
        ::close(fd);
    });
    ASSERT_EQ(planted.count("exception"), 0u) << planted.at("exception");

    Registry reg(path);
    const std::string error = errorOf([&] { reg.createKey(kMainKey); });
    EXPECT_THAT(error, HasSubstr(path + ".lock"));
    EXPECT_THAT(error, HasSubstr("another user (uid 65534)"));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(statOf(path + ".lock").st_uid, kOtherUser);
}

// A lock file that is a link or a FIFO is not used, whoever made it: a link could lead
// anywhere, and a FIFO would be waited on.
TEST_F(RegistryHostile, ALockFileThatIsNotAPlainFileIsRefused) {
    const std::string elsewhere = dir_ + "/elsewhere";
    for (const char *kind : {"link", "fifo"}) {
        SCOPED_TRACE(kind);
        std::filesystem::remove(store_ + ".lock");
        if (std::string(kind) == "link")
            std::filesystem::create_symlink(elsewhere, store_ + ".lock");
        else
            ASSERT_EQ(::mkfifo((store_ + ".lock").c_str(), 0600), 0);
        const Report report = withDeadline([&](Report &out) {
            Registry reg;
            out["error"] = errorOf([&] { reg.createKey(kMainKey); });
        });
        ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
        EXPECT_THAT(report.at("error"), HasSubstr(store_ + ".lock"));
        EXPECT_FALSE(std::filesystem::exists(elsewhere));
        EXPECT_FALSE(std::filesystem::exists(store_));
    }
}

TEST_F(RegistryHostile, OtherUsersTempFilesDoNotStopSavesAndOwnLeftoversGo) {
    needRoot();
    const std::string shared = sharedFolder();
    const std::string path = shared + "/registry.reg";
    const Names others = {"registry.reg.tmp", "registry.reg.tmp-AAAAAA"};
    const Report planted = asOtherUser([&](Report &) {
        for (const auto &name : others) {
            const int fd = ::open((shared + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
            require(fd >= 0, "a temp file is made");
            ::close(fd);
        }
    });
    ASSERT_EQ(planted.count("exception"), 0u) << planted.at("exception");
    // What a writer of our own left when it was killed.
    writeBytes(shared + "/registry.reg.tmp-BBBBBB", "half a store");

    writeValue(path, "Color1", "1");
    Registry check(path);
    ASSERT_TRUE(check.openKey(kMainKey, false));
    EXPECT_EQ(check.readString("Color1"), "1");
    Names entries;
    for (const auto &entry : std::filesystem::directory_iterator(shared))
        entries.push_back(entry.path().filename().string());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (Names{"registry.reg", "registry.reg.lock", "registry.reg.tmp",
                              "registry.reg.tmp-AAAAAA"}));
}

// --- Root on a user's store -------------------------------------------------------------------

TEST_F(RegistryHostile, ARootRewriteKeepsTheOwnerGroupAndMode) {
    needRoot();
    writeValue(store_, "Color1", "1");
    ASSERT_EQ(::chown(store_.c_str(), kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(::chmod(store_.c_str(), 0640), 0);
    writeValue(store_, "Color1", "2");
    const struct stat st = statOf(store_);
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_gid, kOtherGroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_THAT(readBytes(store_), HasSubstr("\"Color1\"=\"2\""));
}

// sudo on the user's own settings: what root makes in the user's folder is the user's, so
// that the user's next run can still read and save.
TEST_F(RegistryHostile, WhatRootMakesInAUsersFolderStaysTheUsers) {
    needRoot();
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string home = dir_ + "/home";
    std::filesystem::create_directory(home);
    ASSERT_EQ(::chown(home.c_str(), kOtherUser, kOtherGroup), 0);
    const std::string path = home + "/.config/dravik/registry.reg";
    writeValue(path, "Color1", "1");
    for (const std::string &made :
         {home + "/.config", home + "/.config/dravik", path, path + ".lock"}) {
        SCOPED_TRACE(made);
        EXPECT_EQ(statOf(made).st_uid, kOtherUser);
    }
    const Report report = asOtherUser([&](Report &out) {
        writeValue(path, "Color1", "2");
        Registry reg(path);
        out["reads"] = reg.openKey(kMainKey, false) ? reg.readString("Color1") : "closed";
    });
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    EXPECT_EQ(report.at("reads"), "2");
}

// --- The writers' lock ------------------------------------------------------------------------

// Another program holds the lock: a commit gives up after the deadline instead of hanging,
// and the next one saves once the lock is free.
TEST_F(RegistryHostile, AHeldLockDelaysACommitOnlyUntilTheDeadline) {
    writeValue(store_, "Color1", "1");
    const std::string stored = readBytes(store_);
    int held[2];
    int release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open((store_ + ".lock").c_str(), O_RDONLY);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        (void)!::write(held[1], locked ? "y" : "n", 1);
        char go;
        (void)!::read(release[0], &go, 1);
        ::_exit(0);
    }
    char locked = 0;
    ASSERT_EQ(::read(held[0], &locked, 1), 1);
    ASSERT_EQ(locked, 'y');

    Registry reg;
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    reg.writeString("Color1", "2");
    const auto start = std::chrono::steady_clock::now();
    const std::string error = errorOf([&] { reg.closeKey(); });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_THAT(error, HasSubstr("held by another program"));
    EXPECT_THAT(error, HasSubstr(store_ + ".lock"));
    // Not a speed figure: a commit that waited for the holder would never come back here.
    EXPECT_LT(waited, kLockDeadline + std::chrono::seconds(5));
    EXPECT_EQ(readBytes(store_), stored);

    (void)!::write(release[1], "x", 1);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    EXPECT_EQ(reg.readString("Color1"), "1"); // the refused change was not pretended
    reg.writeString("Color1", "2");
    EXPECT_EQ(errorOf([&] { reg.closeKey(); }), "(no error)");
    EXPECT_THAT(readBytes(store_), HasSubstr("\"Color1\"=\"2\""));
    for (const int fd : {held[0], held[1], release[0], release[1]})
        ::close(fd);
}

// --- Size and shape -------------------------------------------------------------------------

TEST_F(RegistryHostile, AFileOverTheSizeLimitIsRefusedUnread) {
    for (const off_t size : {kMaxStoreSize + 1, off_t{2} * 1024 * 1024 * 1024}) {
        SCOPED_TRACE(size);
        // Sparse: a header and then nothing but zeros, never stored on disk.
        writeBytes(store_, "Windows Registry Editor Version 5.00\n");
        ASSERT_EQ(::truncate(store_.c_str(), size), 0);
        Registry reg;
        EXPECT_FALSE(reg.keyExists(kMainKey));
        const auto problems = reg.takeProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0], HasSubstr(store_));
        EXPECT_THAT(problems[0], HasSubstr("64 MB"));
        EXPECT_THAT(errorOf([&] { reg.createKey(kMainKey); }), HasSubstr("64 MB"));
        EXPECT_EQ(statOf(store_).st_size, size);
        EXPECT_TRUE(setAsideFiles().empty());
        std::filesystem::remove(store_);
    }
}

// 80 lines, the 40th not part of a store: the 36 values before it are used, the file is kept
// whole aside, and the next commit writes the good part with the new value.
TEST_F(RegistryHostile, AFileBadAtLine40Of80KeepsWhatCameBefore) {
    std::string text = "Windows Registry Editor Version 5.00\n\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\n";
    for (int line = 4; line <= 80; ++line)
        text += line == 40 ? std::string("a line a hand edit broke\n")
                           : "\"V" + std::to_string(line) + "\"=\"" + std::to_string(line) + "\"\n";
    writeBytes(store_, text);

    Registry reg;
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    EXPECT_EQ(reg.valueNames().size(), 36u);
    EXPECT_EQ(reg.readString("V4"), "4");
    EXPECT_EQ(reg.readString("V39"), "39");
    EXPECT_EQ(reg.valueKind("V41"), ValueKind::Missing);
    const auto problems = reg.takeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("line 40:"));
    EXPECT_THAT(problems[0], HasSubstr("the rest of it was ignored"));
    const auto aside = setAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr(aside[0]));
    EXPECT_EQ(readBytes(aside[0]), text);

    reg.writeString("New", "1");
    reg.closeKey();
    Registry check;
    ASSERT_TRUE(check.openKey(kMainKey, false));
    EXPECT_EQ(check.valueNames().size(), 37u);
    EXPECT_EQ(check.readString("V39"), "39");
    EXPECT_EQ(check.readString("New"), "1");
    EXPECT_EQ(readBytes(aside[0]), text);
}

// Deferred commits make many keys one commit: nothing reaches the disk before commit(), and
// then everything does.
TEST_F(RegistryHostile, DeferredCommitsAreOneCommit) {
    Registry reg;
    reg.deferCommits();
    reg.createKey(kMainKey);
    for (const char letter : std::string("CDEFGHIJKLMNOPQRSTUVWXYZ")) {
        ASSERT_TRUE(reg.openKey(std::string(kMainKey) + "\\" + letter, true));
        reg.writeString("Label", std::string(1, letter));
        reg.closeKey();
    }
    EXPECT_FALSE(std::filesystem::exists(store_));
    EXPECT_TRUE(reg.keyExists(std::string(kMainKey) + "\\Z")); // seen by its own object
    reg.commit();
    Registry check;
    for (const char letter : std::string("CDEFGHIJKLMNOPQRSTUVWXYZ")) {
        ASSERT_TRUE(check.openKey(std::string(kMainKey) + "\\" + letter, false)) << letter;
        EXPECT_EQ(check.readString("Label"), std::string(1, letter));
    }
    // Committing again goes on as usual: closing a changed key commits at once.
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    reg.writeString("Color1", "1");
    reg.closeKey();
    EXPECT_THAT(readBytes(store_), HasSubstr("\"Color1\"=\"1\""));
}

} // namespace
} // namespace dravik::registry::test
