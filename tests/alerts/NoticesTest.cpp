// When a notice is due (no nagging), what it says, and how a flood is summed up.
#include "alerts/Notices.h"
#include "alerts/NotifyPolicy.h"

#include <gtest/gtest.h>

#include <vector>

namespace dravik::alerts {
namespace {

using L = AlertLevel;

// One step of a drive's story. A Closed event uses just its level; its freeBytes and due are
// fillers.
struct Event {
    enum What { Reading, Closed } what;
    L level;
    std::uint64_t freeBytes;
    bool due; // for a reading: whether a notice is due
};

// Plays each story against a policy and checks the answer to each reading, so the order of events
// within a case matters.
TEST(NotifyPolicy, TableOfReadings) {
    struct PolicyCase {
        const char *name;
        std::vector<Event> events;
    };
    // Halving is measured from the free space at the last notice, not from the last reading. After
    // 1000, 501 is quiet and 500 is due; 500 is then the new base, so 300 is quiet and 250 is due.
    // A rise in level needs no halving (900 after 1000). Closing silences a level even past a
    // halving (400 after 1000) until the drive leaves that level. Dropping from critical back to
    // low is no news in itself.
    const std::vector<PolicyCase> cases = {
        {"one notice on entering, none for a small further drop",
         {{Event::Reading, L::Low, 1000, true},
          {Event::Reading, L::Low, 900, false},
          {Event::Reading, L::Low, 600, false}}},
        {"another when free space halves",
         {{Event::Reading, L::Low, 1000, true},
          {Event::Reading, L::Low, 501, false},
          {Event::Reading, L::Low, 500, true},
          {Event::Reading, L::Low, 300, false},
          {Event::Reading, L::Low, 250, true}}},
        {"another when the level rises",
         {{Event::Reading, L::Low, 1000, true}, {Event::Reading, L::Critical, 900, true}}},
        {"closed: none for that level, even at a halving",
         {{Event::Reading, L::Low, 1000, true},
          {Event::Closed, L::Low, 0, false},
          {Event::Reading, L::Low, 400, false},
          // ... but one for the level above
          {Event::Reading, L::Critical, 300, true}}},
        {"closed, then the level left: news again",
         {{Event::Reading, L::Low, 1000, true},
          {Event::Closed, L::Low, 0, false},
          {Event::Reading, L::None, 5000, false},
          {Event::Reading, L::Low, 1000, true}}},
        {"closed critical, back to low and critical again",
         {{Event::Reading, L::Critical, 100, true},
          {Event::Closed, L::Critical, 0, false},
          {Event::Reading, L::Critical, 40, false},
          {Event::Reading, L::Low, 900, false},
          {Event::Reading, L::Critical, 100, true}}},
        {"left every level: the next crossing is told",
         {{Event::Reading, L::Low, 1000, true},
          {Event::Reading, L::None, 5000, false},
          {Event::Reading, L::Low, 1000, true}}},
    };
    for (const PolicyCase &c : cases) {
        // A new policy for each case: they share the identity "uuid:a", so what one case had told
        // or closed would silence the next.
        NotifyPolicy policy;
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            const Event &e = c.events[i];
            if (e.what == Event::Closed) {
                policy.closedLevel("uuid:a", e.level);
                continue;
            }
            // Asking also records: a reading found due counts as told, and the same question again
            // would get false. So it is called exactly once per reading.
            EXPECT_EQ(policy.levelNoticeDue("uuid:a", e.level, e.freeBytes), e.due)
                << c.name << ", event " << i;
        }
    }
}

// What was told or closed is kept by identity. Closing the notice of one drive must not silence
// another at the same level.
TEST(NotifyPolicy, DrivesAreApart) {
    NotifyPolicy policy;
    EXPECT_TRUE(policy.levelNoticeDue("uuid:a", L::Low, 1000));
    // Same level and bytes as the first drive, yet due, since nothing has been told about this
    // one.
    EXPECT_TRUE(policy.levelNoticeDue("uuid:b", L::Low, 1000));
    policy.closedLevel("uuid:a", L::Low);
    // 100 is far below half of 1000, so a halving notice would be due for both drives; the closing
    // holds it back for the first one alone.
    EXPECT_FALSE(policy.levelNoticeDue("uuid:a", L::Low, 100));
    EXPECT_TRUE(policy.levelNoticeDue("uuid:b", L::Low, 100));
}

// The flag says whether the drive is soon to be full at this reading. A spell runs from the first
// true to the next false, and gives one notice however many readings it lasts.
TEST(NotifyPolicy, SoonFullOncePerSpell) {
    NotifyPolicy policy;
    EXPECT_TRUE(policy.soonFullNoticeDue("uuid:a", true));
    EXPECT_FALSE(policy.soonFullNoticeDue("uuid:a", true));
    // Not due itself, but it ends the spell, which is why the next true is news again.
    EXPECT_FALSE(policy.soonFullNoticeDue("uuid:a", false));
    EXPECT_TRUE(policy.soonFullNoticeDue("uuid:a", true));
    policy.closedSoonFull("uuid:a");
    EXPECT_FALSE(policy.soonFullNoticeDue("uuid:a", true));
}

// Builds a notice with the identity taken from the letter, so different letters are different
// drives. The kind and the forecast stay at their defaults; a test that needs others sets them
// afterwards.
Notice notice(char letter, L level, std::uint64_t freeBytes, std::uint64_t totalBytes,
              const char *label = "Backup", const char *at = "/srv/backup") {
    Notice n;
    n.identity = std::string("uuid:") + letter;
    n.letter = letter;
    n.label = QString::fromUtf8(label);
    n.mountPoint = QString::fromUtf8(at);
    n.level = level;
    n.freeBytes = freeBytes;
    n.totalBytes = totalBytes;
    return n;
}

TEST(Notices, Texts) {
    // Sizes are decimal and the share is free over total: 4.2 of 140 GB is 3 %.
    const NoticeMessage low = messageFor(notice('E', L::Low, 4'200'000'000, 140'000'000'000));
    EXPECT_EQ(low.summary, QStringLiteral("E: Backup is low on space: 4.2 GB free (3 %)"));
    EXPECT_EQ(low.body, QStringLiteral("Mounted at /srv/backup"));
    EXPECT_FALSE(low.critical);
    ASSERT_TRUE(low.about);
    const NoticeMessage critical =
        messageFor(notice('F', L::Critical, 1'500'000, 64'000'000, "", "/mnt/ram"));
    // An empty label leaves no gap after the letter. 1.5 of 64 MB is 2.34 %, shown as 2 %.
    EXPECT_EQ(critical.summary, QStringLiteral("F: is critically low on space: 1.5 MB free (2 %)"));
    EXPECT_TRUE(critical.critical);
    Notice soon = notice('G', L::Low, 9'000'000'000, 100'000'000'000);
    // The kind picks the wording here: the level is still Low, but the summary speaks of being
    // full soon.
    soon.kind = NoticeKind::SoonFull;
    soon.forecast = QStringLiteral("Full in about 5 hours at the rate of the last 6 hours");
    const NoticeMessage soonMessage = messageFor(soon);
    EXPECT_EQ(soonMessage.summary,
              QStringLiteral("G: Backup will soon be full: 9.0 GB free (9 %)"));
    // The forecast comes first, then the mount point on a line of its own.
    EXPECT_EQ(soonMessage.body, QStringLiteral("Full in about 5 hours at the rate of the last 6 "
                                               "hours\nMounted at /srv/backup"));
}

// Up to three notices go out one by one. Beyond that, two drives get their own message and the
// third message sums up the others, so the user never gets more than three at once.
TEST(Notices, AFloodGivesAtMostThree) {
    std::vector<Notice> three, twenty;
    for (char c = 'D'; c < 'D' + 3; ++c)
        three.push_back(notice(c, L::Low, 1000, 100000));
    EXPECT_EQ(messagesFor(three).size(), 3u);
    // Letters D to W, with M alone critical and placed mid-list, so that its coming first must be
    // due to sorting and not to input order.
    for (char c = 'D'; c < 'D' + 20; ++c)
        twenty.push_back(notice(c, c == 'M' ? L::Critical : L::Low, 1000, 100000));
    const std::vector<NoticeMessage> sent = messagesFor(twenty);
    ASSERT_EQ(sent.size(), 3u);
    // The critical drive first, then by letter; the rest summed up in the last.
    ASSERT_TRUE(sent[0].about && sent[1].about);
    EXPECT_EQ(sent[0].about->letter, 'M');
    EXPECT_EQ(sent[1].about->letter, 'D');
    // A summary covers many drives, so it refers to no single one.
    EXPECT_FALSE(sent[2].about);
    // 20 drives less the two with their own messages leaves 18. One line each makes 17 line
    // breaks, and E leads because D was already told.
    EXPECT_EQ(sent[2].summary, QStringLiteral("18 more drives are low on space"));
    EXPECT_EQ(sent[2].body.count(QLatin1Char('\n')), 17);
    EXPECT_TRUE(sent[2].body.startsWith(QStringLiteral("E: Backup (1.0 kB free)")));
}

} // namespace
} // namespace dravik::alerts
