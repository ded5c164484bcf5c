// The store file as a user meets it: edited by hand, reached through a link, with its
// permissions, and after a read that failed for a passing cause.
#include "tests/platform/registry/StoreFixture.h"

#include "platform/registry/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace dravik::registry::test {
namespace {

using ::testing::HasSubstr;
using Names = std::vector<std::string>;

mode_t modeOf(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class RegistryFile : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        savedMask_ = ::umask(022); // the usual desktop umask, whatever the test runner has
    }
    void TearDown() override {
        ::umask(savedMask_);
        StoreFixture::TearDown();
    }

    void writeValue(const std::string &path, const std::string &name, const std::string &value) {
        Registry reg(path);
        ASSERT_TRUE(reg.openKey(kMainKey, true));
        reg.writeString(name, value);
        reg.closeKey();
    }

    mode_t savedMask_ = 0;
};

struct HandEdit {
    const char *what;
    std::string text;
    std::string label; // what Label of the main key reads as
};

std::vector<HandEdit> handEdits() {
    const std::string section = "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]";
    return {
        {"CRLF and a BOM",
         "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n" + section +
             "\r\n\"Label\"=\"a\"\r\n\"Flags\"=dword:00000001\r\n\r\n",
         "a"},
        {"blank lines with blanks, indentation and no final line end",
         "Windows Registry Editor Version 5.00\n \n\t\n\n  " + section +
             "  \n\n\n\t\"Label\" =  \"b\"",
         "b"},
        {"comments before keys, before values and at the end",
         "Windows Registry Editor Version 5.00\n\n; my settings\n" + section +
             "\n; the label\n\"Label\"=\"c\"\n\n; the end\n",
         "c"},
        {"other types over continuation lines, CRLF",
         "Windows Registry Editor Version 5.00\r\n\r\n" + section +
             "\r\n\"Blob\"=hex:01,02,\\\r\n  "
             "03,04\r\n\"Label\"=\"d\"\r\n\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n",
         "d"},
        {"a root and names in other cases, a key given twice",
         "Windows Registry Editor Version 5.00\n\n[hkey_local_machine\\SOFTWARE\\olmesta "
         "corporation\\dravik]\n"
         "\"label\"=\"e1\"\n\n" +
             section + "\n\"LABEL\"=\"e\"\n",
         "e"},
    };
}

// A file the user wrote by hand loads, a save keeps what it had, and saving again and again
// does not make it grow.
TEST_F(RegistryFile, AHandEditedFileLoadsAndKeepsItsContentOverSaves) {
    for (const auto &edit : handEdits()) {
        SCOPED_TRACE(edit.what);
        writeBytes(store_, edit.text);
        {
            Registry reg;
            ASSERT_TRUE(reg.openKey(kMainKey, false));
            EXPECT_EQ(reg.readString("Label"), edit.label);
            const auto problems = reg.takeProblems();
            EXPECT_TRUE(problems.empty()) << problems.front();
        }
        std::string before;
        for (int save = 0; save < 5; ++save) {
            writeValue(store_, "Color1", "16711935");
            if (save == 1)
                before = readBytes(store_);
        }
        EXPECT_EQ(readBytes(store_), before);
        for (const char *kept : {"; my settings", "; the label", "; the end", "dword:00000001",
                                 "  03,04", "hex(b):01,00"}) {
            if (edit.text.find(kept) == std::string::npos)
                continue;
            EXPECT_NE(before.find(kept), std::string::npos) << kept << "\n" << before;
        }
        Registry reg;
        ASSERT_TRUE(reg.openKey(kMainKey, false));
        EXPECT_EQ(reg.readString("Label"), edit.label);
        EXPECT_EQ(reg.readString("Color1"), "16711935");
        EXPECT_TRUE(setAsideFiles().empty());
        std::filesystem::remove(store_);
    }
}

// The store is often a link into a dotfiles folder: a save writes through it, and the link
// stays.
TEST_F(RegistryFile, ASaveThroughALinkWritesTheTargetAndKeepsTheLink) {
    std::filesystem::create_directory(dir_ + "/dotfiles");
    const std::string target = dir_ + "/dotfiles/dravik.reg";
    std::filesystem::create_symlink("dotfiles/dravik.reg", store_); // relative, dangling
    writeValue(store_, "Color1", "1");
    writeValue(store_, "Color2", "2");

    ASSERT_TRUE(std::filesystem::is_symlink(store_));
    EXPECT_EQ(std::filesystem::read_symlink(store_), "dotfiles/dravik.reg");
    EXPECT_THAT(readBytes(target), HasSubstr("\"Color2\"=\"2\""));
    EXPECT_THAT(readBytes(target), HasSubstr("\"Color1\"=\"1\""));
    EXPECT_EQ(modeOf(target), 0600u);
    // The temp and lock files live beside the file that is replaced.
    EXPECT_EQ(directoryEntries(), (Names{"dotfiles", "registry.reg"}));

    // A corrupt target is the file set aside; the link stays and leads to the new file.
    writeBytes(target, "garbage\n");
    Registry reg;
    EXPECT_FALSE(reg.keyExists(kMainKey));
    const auto problems = reg.takeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_THAT(problems[0], HasSubstr("dotfiles/dravik.reg.unreadable-"));
    writeValue(store_, "Color3", "3");
    ASSERT_TRUE(std::filesystem::is_symlink(store_));
    EXPECT_THAT(readBytes(target), HasSubstr("\"Color3\"=\"3\""));
    bool keptAside = false;
    for (const auto &entry : std::filesystem::directory_iterator(dir_ + "/dotfiles"))
        keptAside = keptAside || readBytes(entry.path().string()) == "garbage\n";
    EXPECT_TRUE(keptAside);
}

// One writer through the link and one on the target itself must take the same lock.
TEST_F(RegistryFile, WritersThroughALinkAndOnItsTargetLoseNothing) {
    const std::string target = dir_ + "/target.reg";
    std::filesystem::create_symlink(target, store_);
    constexpr int kWrites = 100;
    std::vector<pid_t> writers;
    for (int id = 0; id < 2; ++id) {
        const std::string path = id == 0 ? store_ : target;
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                for (int i = 0; i < kWrites; ++i) {
                    Registry reg(path);
                    reg.openKey(kMainKey, true);
                    std::string name = "W";
                    name.append(std::to_string(id)).append("-").append(std::to_string(i));
                    reg.writeString(name, "x");
                    reg.closeKey();
                }
            } catch (...) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_TRUE(std::filesystem::is_symlink(store_));
    Registry reg;
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    EXPECT_EQ(reg.valueNames().size(), 2u * kWrites);
}

// Settings hold folder paths: a new store is for its owner only; a mode the user chose stays.
TEST_F(RegistryFile, ANewStoreIsPrivateAndAChosenModeIsKept) {
    writeValue(store_, "Color1", "1");
    EXPECT_EQ(modeOf(store_), 0600u);
    EXPECT_EQ(modeOf(store_ + ".lock"), 0600u);

    ASSERT_EQ(::chmod(store_.c_str(), 0640), 0);
    writeValue(store_, "Color1", "2");
    EXPECT_EQ(modeOf(store_), 0640u);
    EXPECT_THAT(readBytes(store_), HasSubstr("\"Color1\"=\"2\""));
}

// chmod a-w is how a user says "leave my settings alone": a save is refused, as it would be
// in place, instead of replacing the file.
TEST_F(RegistryFile, AStoreMadeReadOnlyByItsOwnerIsNotReplaced) {
    writeValue(store_, "Color1", "1");
    const Report report = runInChild([this](Report &out) {
        if (::geteuid() == 0) {
            // Root writes anything: act as an ordinary user who owns the folder.
            constexpr uid_t kNobody = 65534;
            for (const auto &entry : std::filesystem::directory_iterator(dir_))
                require(::chown(entry.path().c_str(), kNobody, kNobody) == 0, "chown");
            require(::chown(dir_.c_str(), kNobody, kNobody) == 0, "chown");
            require(::setgid(kNobody) == 0 && ::setuid(kNobody) == 0, "setuid");
        }
        require(::chmod(store_.c_str(), 0444) == 0, "chmod");
        Registry reg;
        require(reg.openKey(kMainKey, false), "the key opens");
        out["reads"] = reg.readString("Color1");
        reg.writeString("Color1", "1");
        out["unchanged"] = errorOf([&] { reg.closeKey(); });
        require(reg.openKey(kMainKey, false), "the key opens again");
        reg.writeString("Color1", "2");
        out["changed"] = errorOf([&] { reg.closeKey(); });
    });
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    EXPECT_EQ(report.at("reads"), "1");
    EXPECT_EQ(report.at("unchanged"), "(no error)");
    EXPECT_THAT(report.at("changed"), HasSubstr(store_));
    EXPECT_THAT(report.at("changed"), HasSubstr("Permission denied"));
    EXPECT_EQ(modeOf(store_), 0444u);
    EXPECT_THAT(readBytes(store_), HasSubstr("\"Color1\"=\"1\""));
}

// Out of descriptors for a moment: the store is not empty, it is read again next time.
TEST_F(RegistryFile, AReadThatFailedForAPassingCauseIsTriedAgain) {
    writeValue(store_, "Color1", "16711935");
    // Edited by hand, so that no document this process read before serves the read.
    writeBytes(store_, readBytes(store_) + "\n");
    const std::string stored = readBytes(store_);
    const Report report = runInChild([](Report &out) {
        Registry reg;
        std::vector<int> fillers;
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            fillers.push_back(fd);
        out["duringShortage"] = reg.keyExists(kMainKey) ? "exists" : "missing";
        for (const int fd : fillers)
            ::close(fd);
        out["afterwards"] = reg.keyExists(kMainKey) ? "exists" : "missing";
        out["reads"] = reg.openKey(kMainKey, false) ? reg.readString("Color1") : "closed";
    });
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    EXPECT_EQ(report.at("duringShortage"), "missing");
    EXPECT_EQ(report.at("afterwards"), "exists");
    EXPECT_EQ(report.at("reads"), "16711935");
    EXPECT_EQ(readBytes(store_), stored);
    EXPECT_TRUE(setAsideFiles().empty());
}

// The file is replaced (by an editor, say) while a writer holding the lock is still reading
// the corrupt one: the writer must build on the replacement, not write an empty store over it.
TEST_F(RegistryFile, AFileReplacedWhileBeingSetAsideIsNotOverwritten) {
    writeValue(store_, "Old", "1");
    Registry writer;
    ASSERT_TRUE(writer.openKey(kMainKey, false));
    writer.writeString("Mine", "1");

    // Corrupt only at its end, and long, so that parsing it gives the replacement time.
    std::string corrupt = "Windows Registry Editor Version 5.00\n\n"
                          "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\n";
    for (int i = 0; corrupt.size() < 32'000'000; ++i)
        corrupt.append("\"Value").append(std::to_string(i)).append("\"=\"text\"\n");
    corrupt += "corrupt\n";
    writeBytes(store_, corrupt);
    const std::string replacement = dir_ + "/replacement";
    writeBytes(replacement, "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]\n"
                            "\"Edited\"=\"by hand\"\n");

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t editor = ::fork();
    if (editor == 0) {
        // Puts the replacement in place as soon as the writer has read the file.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        const bool watching =
            watch >= 0 && ::inotify_add_watch(watch, store_.c_str(), IN_CLOSE_NOWRITE) >= 0;
        (void)!::write(ready[1], "x", 1);
        char event[4096];
        if (!watching || ::read(watch, event, sizeof event) <= 0)
            ::_exit(1);
        ::_exit(::rename(replacement.c_str(), store_.c_str()) == 0 ? 0 : 1);
    }
    char go;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    const std::string error = errorOf([&] { writer.closeKey(); });
    int status = 0;
    ASSERT_EQ(::waitpid(editor, &status, 0), editor);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the editor did not replace the file";

    EXPECT_EQ(error, "(no error)");
    Registry check;
    ASSERT_TRUE(check.openKey(kMainKey, false));
    EXPECT_EQ(check.readString("Edited"), "by hand");
    EXPECT_EQ(check.readString("Mine"), "1");
    EXPECT_TRUE(setAsideFiles().empty()); // the corrupt file was replaced, not set aside
}

// Two writers knew the good file; it was spoiled by hand at its end. The first commit sets it
// aside and keeps its good part; the second must build on the first, losing neither.
TEST_F(RegistryFile, CommitsAfterASetAsideNeitherResurrectNorLose) {
    writeValue(store_, "Old", "1");
    Registry first;
    Registry second;
    ASSERT_TRUE(first.openKey(kMainKey, false));
    ASSERT_TRUE(second.openKey(kMainKey, false));
    first.writeString("First", "1");
    second.writeString("Second", "2");
    writeBytes(store_, readBytes(store_) + "spoiled\n");
    first.closeKey();
    second.closeKey();
    EXPECT_EQ(setAsideFiles().size(), 1u);
    Registry check;
    ASSERT_TRUE(check.openKey(kMainKey, false));
    EXPECT_EQ(check.valueNames(), (Names{"Old", "First", "Second"}));
}

} // namespace
} // namespace dravik::registry::test
