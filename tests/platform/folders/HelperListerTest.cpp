// The folder lister against real folders: tmpfs mounts and a FUSE file system whose read never
// answers, in the test's private mount namespace (root only). Every wait is on the lister's
// own handle and clock, as the program's event loop waits.
#include "platform/folders/HelperLister.h"
#include "tests/support/HangingFolder.h"
#include "tests/support/PrivateMounts.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

namespace dravik::folders {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Taken {
    std::multiset<std::string> names;
    ListingState state = ListingState::Idle;
    std::string problem;
};

// Takes in news until `done` holds or `limit` passes, sleeping on the handle and the clock.
bool pumpUntil(HelperLister &lister, Taken &taken, const std::function<bool()> &done,
               Clock::duration limit = 10s) {
    const auto end = Clock::now() + limit;
    for (;;) {
        ListingNews news = lister.take();
        taken.names.insert(news.names.begin(), news.names.end());
        taken.state = news.state;
        if (!news.problem.empty())
            taken.problem = news.problem;
        if (done())
            return true;
        const auto now = Clock::now();
        if (now >= end)
            return false;
        auto until = end;
        if (const auto wake = lister.wakeTime())
            until = std::min(until, std::max(*wake, now));
        pollfd fd{int(lister.wakeHandle()), POLLIN, 0};
        ::poll(&fd, 1, int(std::chrono::ceil<std::chrono::milliseconds>(until - now).count()));
    }
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0; }

class HelperListerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dravik-folders-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base_ = pattern;
    }
    void TearDown() override {
        hung_.reset();
        for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    std::string tmpfs(const std::string &name) {
        const std::string path = base_ + "/" + name;
        std::filesystem::create_directories(path);
        if (test::privateMountsAvailable &&
            ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=1m") == 0)
            mounts_.push_back(path);
        return path;
    }
    // The hanging folder, or a skip with the reason.
    bool hang(const std::vector<std::string> &folders) {
        if (!test::privateMountsAvailable)
            return false;
        hung_ = std::make_unique<test::HangingFolder>(DRAVIK_HANGFS_PATH, base_, folders);
        return hung_->problem().empty();
    }
    std::string skipReason() const {
        return !test::privateMountsAvailable ? "needs root for a private mount namespace"
                                             : hung_->problem();
    }

    std::string base_;
    std::vector<std::string> mounts_;
    std::unique_ptr<test::HangingFolder> hung_;
};

TEST_F(HelperListerTest, ListsSubfoldersAsTheirBytesAndNothingElse) {
    const std::string drive = tmpfs("drive");
    for (const char *sub : {"Music", ".hidden", "caf\xe9", "Documents/Letters"})
        std::filesystem::create_directories(drive + "/" + sub);
    std::ofstream(drive + "/notes.txt") << "a file";
    std::filesystem::create_directory_symlink(drive + "/Music", drive + "/to music");
    std::filesystem::create_symlink(drive + "/notes.txt", drive + "/to notes");

    HelperLister lister(DRAVIK_LISTER_PATH);
    EXPECT_TRUE(lister.list(drive));
    Taken taken;
    ASSERT_TRUE(pumpUntil(lister, taken, [&] { return taken.state == ListingState::Listed; }))
        << int(taken.state) << " " << taken.problem;
    // Hidden ones too (the list leaves them out); a link counts as the folder it leads to.
    EXPECT_EQ(taken.names,
              (std::multiset<std::string>{"Music", ".hidden", "caf\xe9", "Documents", "to music"}));
    const pid_t helper = lister.helperPid();
    EXPECT_GT(helper, 0);

    // The next listing goes to the same helper; a folder that is not there says so.
    lister.list(drive + "/Documents");
    taken = {};
    ASSERT_TRUE(pumpUntil(lister, taken, [&] { return taken.state == ListingState::Listed; }));
    EXPECT_EQ(taken.names, (std::multiset<std::string>{"Letters"}));
    EXPECT_EQ(lister.helperPid(), helper);
    lister.list(drive + "/gone");
    taken = {};
    ASSERT_TRUE(pumpUntil(lister, taken, [&] { return taken.state == ListingState::Gone; }));
    ::chmod((drive + "/Music").c_str(), 0);
    if (::geteuid() != 0) { // root reads any folder
        lister.list(drive + "/Music");
        taken = {};
        ASSERT_TRUE(pumpUntil(lister, taken, [&] { return taken.state == ListingState::Failed; }));
        EXPECT_FALSE(taken.problem.empty());
    }
}

TEST_F(HelperListerTest, AFolderThatNeverAnswersIsNotRespondingWithWhatArrivedAndIsAbandoned) {
    if (!hang({"alpha", "beta"}))
        GTEST_SKIP() << skipReason();
    HelperLister lister(DRAVIK_LISTER_PATH);
    const auto sent = Clock::now();
    ASSERT_TRUE(lister.list(hung_->path()));
    Taken taken;
    ASSERT_TRUE(
        pumpUntil(lister, taken, [&] { return taken.state == ListingState::NotResponding; }))
        << int(taken.state) << " " << taken.problem;
    EXPECT_GE(Clock::now() - sent, 1s) << "the deadline is a second";
    EXPECT_EQ(taken.names, (std::multiset<std::string>{"alpha", "beta"}));
    ASSERT_TRUE(hung_->awaitHangingReads(1));
    // It is not asked again while it hangs: the same folder joins the listing out.
    const pid_t stuck = lister.helperPid();
    EXPECT_FALSE(lister.list(hung_->path()));
    EXPECT_EQ(lister.helperPid(), stuck);

    // Abandoned, its helper is killed; a healthy folder is listed by a fresh one at once.
    lister.abandon();
    EXPECT_EQ(lister.state(), ListingState::Idle);
    EXPECT_EQ(lister.abandonedHelpers(), 1u);
    const std::string healthy = tmpfs("healthy");
    std::filesystem::create_directories(healthy + "/Photos");
    ASSERT_TRUE(lister.list(healthy));
    taken = {};
    ASSERT_TRUE(pumpUntil(lister, taken, [&] { return taken.state == ListingState::Listed; }));
    EXPECT_EQ(taken.names, (std::multiset<std::string>{"Photos"}));
    EXPECT_NE(lister.helperPid(), stuck);

    // Once the drive lets it go, the killed helper is reaped.
    hung_->release();
    ASSERT_TRUE(pumpUntil(lister, taken, [&] { return lister.abandonedHelpers() == 0; }));
    EXPECT_TRUE(processGone(stuck));
}

TEST_F(HelperListerTest, WhileEveryHelperIsStuckAListingIsNotRespondingAtOnce) {
    if (!hang({}))
        GTEST_SKIP() << skipReason();
    HelperLister lister(DRAVIK_LISTER_PATH, {std::chrono::milliseconds(1000), 2});
    const std::string healthy = tmpfs("healthy");
    Taken taken;
    // Two helpers stuck in the read: one given up on for another folder, one abandoned.
    ASSERT_TRUE(lister.list(hung_->path()));
    ASSERT_TRUE(hung_->awaitHangingReads(1));
    ASSERT_TRUE(lister.list(healthy));
    ASSERT_TRUE(pumpUntil(lister, taken, [&] { return taken.state == ListingState::Listed; }));
    // This one waits behind the first, which holds the drive's folder.
    ASSERT_TRUE(lister.list(hung_->path()));
    taken = {};
    ASSERT_TRUE(
        pumpUntil(lister, taken, [&] { return taken.state == ListingState::NotResponding; }));
    lister.abandon();
    ASSERT_EQ(lister.abandonedHelpers(), 2u);

    // No third is started while they are stuck; the listing says so at once.
    ASSERT_TRUE(lister.list(healthy));
    EXPECT_EQ(lister.helperPid(), -1);
    taken = {};
    ASSERT_TRUE(pumpUntil(lister, taken, [&] { return true; }));
    EXPECT_EQ(taken.state, ListingState::NotResponding);

    // Once they are let go, listings work again.
    hung_->release();
    ASSERT_TRUE(pumpUntil(lister, taken, [&] { return lister.abandonedHelpers() == 0; }));
    ASSERT_TRUE(lister.list(healthy));
    taken = {};
    ASSERT_TRUE(pumpUntil(lister, taken, [&] { return taken.state == ListingState::Listed; }));
}

TEST_F(HelperListerTest, AHelperThatCannotRunFailsTheListingAndSaysWhere) {
    HelperLister lister("/nonexistent/dravik-lister");
    ASSERT_TRUE(lister.list("/"));
    Taken taken;
    ASSERT_TRUE(pumpUntil(lister, taken, [&] { return taken.state == ListingState::Failed; }));
    EXPECT_NE(taken.problem.find("/nonexistent/dravik-lister"), std::string::npos) << taken.problem;
}

} // namespace
} // namespace dravik::folders
