#pragma once
// Follows every drive the scan writes: its level, its history (a sample at start and every
// 10 minutes), its forecast and the notices that are due, sent together so that a flood of
// drives crossing at once gives a few messages, not one each.
#include "alerts/AlertSettings.h"
#include "alerts/Forecast.h"
#include "alerts/NoticeMemory.h"
#include "alerts/Notices.h"
#include "alerts/RowAlerts.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace dravik {
class Launcher;
}

namespace dravik::alerts {

class FreeSpaceHistory;
class NoticeOutlet;

class AlertMonitor : public QObject, public RowAlerts {
    Q_OBJECT
public:
    static constexpr int kSamplePeriodMs = 10 * 60 * 1000;

    // `now` gives Unix seconds (the clock unless a test sets it).
    AlertMonitor(FreeSpaceHistory &history, NoticeOutlet &outlet, Launcher &launcher,
                 std::function<std::int64_t()> now = {}, QObject *parent = nullptr);
    // What the notices remember is kept before it goes.
    ~AlertMonitor() override;

    const AlertSettings &settings() const { return settings_; }
    void setSettings(const AlertSettings &settings);

    RowAlert observe(const DriveReading &reading) override;
    void gone(char letter) override;
    volumes::FreeRange steadyRange(char letter, std::uint64_t freeBytes,
                                   std::uint64_t totalBytes) const override;
    std::uint64_t revision() const override { return revision_; }

    // Takes a sample of every drive now (what the 10-minute timer does), while the readings
    // are live: hidden to the tray, the drives are not read, and what the rows last showed
    // would be recorded as if it were read again.
    void sampleNow();
    void setLive(bool live) { live_ = live; }
    // Sends the notices gathered so far now (what the short gathering timer does), after
    // keeping what they change in the notices' memory.
    void sendNotices();

    // The rows should be written again: their hint lines or their look changed.
    std::function<void()> rowsChanged;
    // Run before each sampling, to read the drives afresh: a row may hear of its drive only
    // when what it shows changes, and a sample is the exact bytes.
    std::function<void()> beforeSampling;
    // The settings changed from a notice ("Ignore this drive"): to be saved.
    std::function<void(const AlertSettings &)> settingsChanged;
    // Told once each: the history's trouble (a file set aside, a full disk).
    std::function<void(const QString &)> problem;

private:
    struct Row {
        DriveReading reading;
        AlertLevel level = AlertLevel::None;
        bool applies = false;
        // Shown now; a row that was unreadable for a scan keeps its level for when it is back.
        bool present = true;
    };
    struct Outlook {
        QStringList lines;
        std::optional<Forecast> forecast;
    };
    bool alertsFor(const DriveReading &reading) const;
    void sample(const Row &row);
    void reconsider(const std::string &identity, const Row &row);
    void queue(Notice notice);
    Notice noticeFor(const Row &row, NoticeKind kind) const;
    void tellProblems();
    // The notices' memory is written from the event loop, once for all that changed it.
    void memoryTouched();
    void keepMemory();
    void open(const Notice &notice);
    void ignore(const Notice &notice);

    FreeSpaceHistory &history_;
    NoticeOutlet &outlet_;
    Launcher &launcher_;
    std::function<std::int64_t()> now_;
    AlertSettings settings_;
    NoticeMemory memory_;
    std::map<char, Row> rows_;
    std::set<std::string> sampled_; // drives with their start sample taken
    std::map<std::string, Outlook> outlooks_;
    std::vector<Notice> queued_;
    QTimer sampleTimer_{this};
    QTimer gather_;
    QTimer keep_;
    std::uint64_t revision_ = 0;
    bool live_ = true;
};

} // namespace dravik::alerts
