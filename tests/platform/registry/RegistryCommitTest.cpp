// When the store reaches the disk, and that writers never lose each other's values or leave a
// broken file, even when killed.
#include "tests/platform/registry/StoreFixture.h"

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

namespace dravik::registry::test {
namespace {

using Names = std::vector<std::string>;

// Checks when Registry puts changes on disk and how its commits behave beside other writers. The
// first test follows one object through opens, writes and closes and looks at the raw file after
// the steps that should write. The next two hold a change pending in one object while the file
// changes beneath it, through another object's commits or an edit in place. The last two fork
// processes that commit at the same time or are killed while looping, and the parent then loads
// the store to see what survived.
ino_t inodeOf(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A name with a number, e.g. numbered("Link", 1) == "Link1".
std::string numbered(std::string name, int number) {
    name += std::to_string(number);
    return name;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RegistryCommit : public StoreFixture {};

// Walks through the events that write: creating a key, closing a changed key, opening another key
// and destroying the object. The raw bytes are searched because a read through Registry could show
// a change that is still pending.
TEST_F(RegistryCommit, ReachesTheDiskOnCreateAndOnClosingAChangedKey) {
    Registry reg;
    reg.createKey(kMainKey);
    EXPECT_NE(readBytes(store_).find("[HKEY_LOCAL_MACHINE\\Software\\Olmesta Corporation\\Dravik]"),
              std::string::npos);
    ASSERT_TRUE(reg.openKey(std::string(kMainKey) + "\\C", true)); // creating it commits at once
    EXPECT_NE(readBytes(store_).find("Dravik\\C]\n"), std::string::npos);

    ASSERT_TRUE(reg.openKey(kMainKey, false));
    reg.writeString("Color1", "255");
    EXPECT_EQ(readBytes(store_).find("Color1"), std::string::npos); // not before the close
    reg.closeKey();
    EXPECT_NE(readBytes(store_).find("\"Color1\"=\"255\""), std::string::npos);

    // An unchanged key is not written again.
    const ino_t before = inodeOf(store_);
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    EXPECT_EQ(reg.readString("Color1"), "255");
    reg.closeKey();
    // A save puts a new file in place of the old one, so an unchanged inode shows that this close
    // wrote nothing.
    EXPECT_EQ(inodeOf(store_), before);

    // Opening another key closes the open one; so does the end of the object.
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    reg.writeString("Color2", "1");
    ASSERT_TRUE(reg.openKey(std::string(kMainKey) + "\\C", false));
    EXPECT_NE(readBytes(store_).find("\"Color2\"=\"1\""), std::string::npos);
    {
        // No closeKey here: the destructor at the end of the block has to commit Color3.
        Registry last;
        ASSERT_TRUE(last.openKey(kMainKey, false));
        last.writeString("Color3", "2");
    }
    EXPECT_NE(readBytes(store_).find("\"Color3\"=\"2\""), std::string::npos);

    // Key C is still open at this point. The failed open closes it and leaves no key open, so the
    // write below has nowhere to go and throws instead of landing in C.
    EXPECT_FALSE(reg.openKey("Software\\Nowhere", false));
    EXPECT_FALSE(reg.hasOpenKey());
    EXPECT_THROW(reg.writeString("Color4", "3"), RegistryError);
    EXPECT_FALSE(reg.keyExists("Software\\Nowhere"));
}

// A commit must apply only the object's own changes to what the file holds now, not write back the
// state it saw when it opened the key. Here first opens while Shared exists, and second deletes
// Shared and commits before first closes.
TEST_F(RegistryCommit, KeepsWhatAnotherWriterCommittedMeanwhile) {
    {
        Registry seed;
        ASSERT_TRUE(seed.openKey(kMainKey, true));
        seed.writeString("Shared", "old");
        seed.writeString("Both", "old");
    }
    Registry first;
    ASSERT_TRUE(first.openKey(kMainKey, false));
    first.writeString("First", "1");
    first.writeString("Both", "first");
    {
        Registry second;
        ASSERT_TRUE(second.openKey(kMainKey, false));
        second.writeString("Second", "2");
        second.writeString("Both", "second");
        EXPECT_TRUE(second.deleteValue("Shared"));
        second.closeKey();
        ASSERT_TRUE(second.openKey(std::string(kMainKey) + "\\D", true));
        second.writeString("Label", "Data");
    }
    first.closeKey();

    Registry check;
    ASSERT_TRUE(check.openKey(kMainKey, false));
    // Shared stays deleted although first saw it on opening, because first never changed it. Both
    // keeps its place from the seed, Second came with the earlier commit, and First is appended by
    // the later one.
    EXPECT_EQ(check.valueNames(), (Names{"Both", "Second", "First"}));
    EXPECT_EQ(check.readString("Both"), "first"); // the last commit wins for a value both wrote
    EXPECT_EQ(check.readString("Second"), "2");
    ASSERT_TRUE(check.openKey(std::string(kMainKey) + "\\D", false));
    EXPECT_EQ(check.readString("Label"), "Data");
}

// A commit that trusted inode, size and modification time to tell whether the file changed would
// build on the old text and bring 1111 back.
TEST_F(RegistryCommit, NoticesAChangeThatKeepsTheFileSizeAndTime) {
    {
        Registry seed;
        ASSERT_TRUE(seed.openKey(kMainKey, true));
        seed.writeString("Color1", "1111");
    }
    Registry reg;
    ASSERT_TRUE(reg.openKey(kMainKey, false));
    reg.writeString("Mine", "x");

    // Another writer changes the file in place within one tick of the clock: same inode,
    // same size, same modification time.
    struct stat before {};
    // Taken before the edit, so that the original times can be put back after it.
    ASSERT_EQ(::stat(store_.c_str(), &before), 0);
    std::string text = readBytes(store_);
    // Four characters replace four, which keeps the size and every later offset the same.
    text.replace(text.find("1111"), 4, "2222");
    // Opened without O_TRUNC and written from offset 0, so the file keeps its inode and is never
    // shorter than before.
    const int fd = ::open(store_.c_str(), O_WRONLY);
    ASSERT_EQ(::pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // Puts back the access and modification times that the write has just moved. The inode's
    // change time cannot be set this way.
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);

    reg.closeKey();
    Registry check;
    ASSERT_TRUE(check.openKey(kMainKey, false));
    EXPECT_EQ(check.readString("Color1"), "2222");
    EXPECT_EQ(check.readString("Mine"), "x");
}

// start: a pipe whose write end the parent closes to let every writer go at once.
pid_t forkWriter(const int start[2], const std::function<void()> &body) {
    // The child runs body and leaves through _exit, so it never returns into the test runner or
    // runs the destructors of the fixture it inherited. The parent gets the pid and has to wait
    // for it.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(start[1]);
        // Nothing is ever sent: the read blocks until the last write end is closed and then
        // returns 0. The child therefore has to close its own copy of that end first, or it would
        // wait for itself.
        char go;
        (void)!::read(start[0], &go, 1);
        // An exception becomes exit status 1, which the parent checks after waitpid.
        try {
            body();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    return pid;
}

TEST_F(RegistryCommit, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kWrites = 150;
    int start[2];
    ASSERT_EQ(::pipe(start), 0);
    std::vector<pid_t> writers;
    for (int id = 0; id < 2; ++id) {
        writers.push_back(forkWriter(start, [id] {
            for (int i = 0; i < kWrites; ++i) {
                Registry reg;
                // The same key for both, and one of each writer's own.
                reg.openKey(std::string(kMainKey) + "\\C", true);
                // Builds names such as P0-17 for writer 0 in round 17, so the two writers never
                // use the same value name and any missing one is a lost update.
                reg.writeString(numbered(numbered("P", id) + "-", i), std::to_string(i));
                // Opening the second key closes C and commits its value, so each round makes at
                // least two commits and the lock changes hands often.
                reg.openKey(numbered(std::string(kMainKey) + "\\Own", id), true);
                reg.writeString(numbered("N", i), std::to_string(i));
                reg.closeKey();
            }
        }));
    }
    ::close(start[0]);
    ::close(start[1]); // releases both at once
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    Registry reg;
    EXPECT_TRUE(reg.takeProblems().empty());
    ASSERT_TRUE(reg.openKey(std::string(kMainKey) + "\\C", false));
    // Both writers shared this key: 2 x 150 gives 300 names, and fewer would mean that one commit
    // overwrote another.
    EXPECT_EQ(reg.valueNames().size(), 2u * kWrites);
    for (int id = 0; id < 2; ++id)
        for (int i = 0; i < kWrites; ++i)
            EXPECT_EQ(reg.readString(numbered(numbered("P", id) + "-", i)), std::to_string(i));
    for (int id = 0; id < 2; ++id) {
        ASSERT_TRUE(reg.openKey(numbered(std::string(kMainKey) + "\\Own", id), false));
        EXPECT_EQ(reg.valueNames().size(), static_cast<std::size_t>(kWrites));
    }
}

// Repeats a piece that carries the count until the text has at least 20000 bytes. For count 7 a
// piece is 13 bytes, so 1539 of them give 20007. The quote, backslash and line feed make the text
// depend on escaping too, and the parent can rebuild it from the count alone.
std::string payloadFor(int count) {
    std::string payload;
    while (payload.size() < 20000)
        payload.append("payload ").append(std::to_string(count)).append(" \"\\\n");
    return payload;
}

// Each round kills a child that commits in an endless loop, then loads the file in the parent. The
// store carries over from round to round, so damage or loss from any earlier kill would still show
// later.
TEST_F(RegistryCommit, AWriterKilledAtAnyMomentLeavesAFileThatLoads) {
    {
        Registry seed;
        ASSERT_TRUE(seed.openKey(kMainKey, true));
        for (int i = 1; i <= 12; ++i)
            seed.writeString(numbered("Setting", i), std::to_string(i));
    }
    // The fixed seed repeats the same draws on each run; where the kill lands still depends on
    // timing.
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayMicros(0, 12000);
    std::uniform_int_distribution<int> commitsBeforeKill(-1, 2); // -1: none waited for
    constexpr int kRounds = 60;
    // Rounds with at least one reported commit. Their markers must be found in every later round.
    std::set<int> committedRounds;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(numbered("round ", round));
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(progress[0]);
            // Has no exit of its own; only the SIGKILL ends it. The count starts again from 0 in
            // each round.
            for (int count = 0;; ++count) {
                Registry reg;
                reg.openKey(kMainKey, true);
                // The marker goes in with the round's first commit only, so later commits have to
                // carry it along.
                if (count == 0)
                    reg.writeString(numbered("Round", round), "done");
                reg.writeString("Count", std::to_string(count));
                reg.writeString("Payload", payloadFor(count));
                reg.closeKey();
                // Only what has been committed is reported.
                (void)!::write(progress[1], &count, sizeof count);
            }
        }
        ::close(progress[1]);
        // Most rounds kill the writer some time after a commit it reported, so that commits
        // are met at every stage however slow the disk is; the others at any time at all.
        int reported = -1;
        int count;
        const int waitFor = commitsBeforeKill(random);
        // With waitFor at -1 the loop is skipped; with 2 it reads the counts 0, 1 and 2. If the
        // child dies early the read returns 0 and the loop ends, because the parent has closed its
        // own write end.
        while (reported < waitFor && ::read(progress[0], &count, sizeof count) == sizeof count)
            reported = count;
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        // Collects reports that were written before the kill but not yet read. This must come
        // after waitpid, when no more can arrive.
        while (::read(progress[0], &count, sizeof count) == sizeof count)
            reported = count;
        ::close(progress[0]);
        if (reported >= 0)
            committedRounds.insert(round);

        Registry reg;
        const auto problems = reg.takeProblems();
        ASSERT_TRUE(problems.empty()) << problems.front();
        ASSERT_TRUE(reg.openKey(kMainKey, false));
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(reg.readString(numbered("Setting", i)), std::to_string(i));
        for (const int done : committedRounds)
            EXPECT_EQ(reg.readString(numbered("Round", done)), "done") << done;
        if (reg.valueKind("Count") == ValueKind::String) {
            const int stored = std::stoi(reg.readString("Count"));
            // The child may die between a commit and its report, so the file can be ahead: with 2
            // reported, 3 may be stored. It must never be behind.
            EXPECT_GE(stored, reported);
            // Count and Payload were written in one commit, so they must match; a mixture of two
            // saves would differ here.
            EXPECT_EQ(reg.readString("Payload"), payloadFor(stored));
        } else {
            // Without a stored Count no round has committed yet, so this one cannot have reported
            // a commit.
            EXPECT_LT(reported, 0);
        }
        reg.closeKey();
    }
    EXPECT_FALSE(committedRounds.empty()) << "the writer never committed; the test proves nothing";
    EXPECT_TRUE(setAsideFiles().empty());
    // At most the temp file of the last killed writer; each commit clears older ones.
    int temps = 0;
    for (const auto &name : directoryEntries()) {
        const bool temp = name.starts_with("registry.reg.tmp-");
        temps += temp ? 1 : 0;
        EXPECT_TRUE(name == "registry.reg" || name == "registry.reg.lock" || temp) << name;
    }
    EXPECT_LE(temps, 1);
}

} // namespace
} // namespace dravik::registry::test
