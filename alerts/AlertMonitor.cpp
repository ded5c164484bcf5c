/*
 * Turns drive readings into row levels, stored samples, hint lines and notices. observe() updates
 * the row kept for a letter and takes one start sample per identity; after that the timer samples
 * the rows still present. Each sample goes on to reconsider(), which rebuilds the outlook kept per
 * identity and raises revision_ when its lines differ. Notices due from either path wait in
 * queued_ until sendNotices() writes the notices' memory and hands the messages to the outlet,
 * whose hooks lead back to open(), ignore() and the memory's policy.
 */
#include "alerts/AlertMonitor.h"

#include "alerts/DesktopNotifications.h"
#include "alerts/FreeSpaceHistory.h"
#include "platform/shell/Launcher.h"
#include "platform/volumes/FreeRanges.h"

#include <QDateTime>

namespace dravik::alerts {

namespace {
// Crossings that come within this of the first are sent together.
constexpr int kGatherMs = 300;
} // namespace

QString withAlertLines(const QString &hint, const QStringList &lines) {
    QString out = hint;
    for (const QString &line : lines)
        out += QLatin1Char('\r') + line;
    return out;
}

// memory_ is built from now_(), so now_ must stay declared before memory_ in the class: members
// are initialised in the order of declaration, not of this list.
AlertMonitor::AlertMonitor(FreeSpaceHistory &history, NoticeOutlet &outlet, Launcher &launcher,
                           std::function<std::int64_t()> now, QObject *parent)
    : QObject(parent), history_(history), outlet_(outlet), launcher_(launcher),
      now_(now ? std::move(now) : [] { return QDateTime::currentSecsSinceEpoch(); }),
      memory_(history.folder(), now_()) {
    history_.spare(memory_.path());
    sampleTimer_.setInterval(kSamplePeriodMs);
    connect(&sampleTimer_, &QTimer::timeout, this, [this] {
        // The hook goes first because sampleNow() records the readings held in rows_; the other
        // way round, what it brings in would wait a whole period.
        if (live_ && settings_.enabled && beforeSampling)
            beforeSampling();
        sampleNow();
    });
    sampleTimer_.start();
    gather_.setSingleShot(true);
    gather_.setInterval(kGatherMs);
    connect(&gather_, &QTimer::timeout, this, &AlertMonitor::sendNotices);
    keep_.setSingleShot(true);
    keep_.setInterval(0);
    connect(&keep_, &QTimer::timeout, this, &AlertMonitor::keepMemory);
    outlet_.opened = [this](const Notice &n) { open(n); };
    outlet_.ignored = [this](const Notice &n) { ignore(n); };
    // The notice carries the level it was made at, so closing it counts for that level even if the
    // row has moved on.
    outlet_.closedByUser = [this](const Notice &n) {
        if (n.kind == NoticeKind::SoonFull)
            memory_.policy().closedSoonFull(n.identity);
        else
            memory_.policy().closedLevel(n.identity, n.level);
        memoryTouched();
    };
}

// Written directly, as a keep_ timer still pending would never fire.
AlertMonitor::~AlertMonitor() { memory_.keep(now_()); }

void AlertMonitor::setSettings(const AlertSettings &settings) {
    if (settings == settings_)
        return;
    settings_ = settings;
    outlooks_.clear();
    ++revision_;
    // Levels start afresh under the new limits at the next reading; the hint lines now.
    for (auto &[letter, row] : rows_) {
        // From None no margin applies: a drive held at Low with 10.5 % free by the 1 % margin
        // reads None next time, even if the 10 % limit is unchanged.
        row.level = AlertLevel::None;
        // Set before reconsider(), which reads it to decide on a soon-full notice.
        row.applies = alertsFor(row.reading);
        if (settings_.enabled && levelsApply(row.reading.nature))
            reconsider(row.reading.identity, row);
    }
}

// Governs levels and notices only. Sampling asks levelsApply() alone, so an ignored drive still
// builds up its history.
bool AlertMonitor::alertsFor(const DriveReading &reading) const {
    return settings_.enabled && levelsApply(reading.nature) &&
           !settings_.ignored.count(reading.identity);
}

RowAlert AlertMonitor::observe(const DriveReading &given) {
    DriveReading reading = given;
    if (reading.identity.empty())
        reading.identity = std::string("letter:") + reading.letter;
    // A new letter gets a row with an empty identity, which cannot equal the one filled in above,
    // so the test below treats a first reading as another drive.
    Row &row = rows_[reading.letter];
    // Another drive under this letter, or the first reading of this run: at the level it
    // was last read at, so that one at the edge of a level neither leaves nor enters it.
    if (row.reading.identity != reading.identity)
        row.level = memory_.policy().lastLevel(reading.identity);
    row.reading = reading;
    row.present = true;
    row.applies = alertsFor(reading);
    if (!settings_.enabled || !levelsApply(reading.nature))
        return {};
    // Sampled before the lookup of outlooks_ at the end, so a drive's first reading can already
    // return hint lines.
    if (!sampled_.count(reading.identity)) {
        sampled_.insert(reading.identity);
        sample(row);
    }
    if (!row.applies) {
        row.level = AlertLevel::None;
        return {};
    }
    const AlertLevel before = row.level;
    row.level = nextLevel(before, reading.freeBytes, reading.totalBytes, settings_.limits);
    if (settings_.notifications &&
        memory_.policy().levelNoticeDue(reading.identity, row.level, reading.freeBytes))
        queue(noticeFor(row, NoticeKind::Level));
    memoryTouched();
    RowAlert alert;
    alert.level = row.level;
    if (auto it = outlooks_.find(reading.identity); it != outlooks_.end())
        alert.hintLines = it->second.lines;
    return alert;
}

// The span of free space around `freeBytes` in which observe() would give the same level and no
// new notice.
volumes::FreeRange AlertMonitor::steadyRange(char letter, std::uint64_t freeBytes,
                                             std::uint64_t totalBytes) const {
    const auto it = rows_.find(letter);
    if (it == rows_.end() || !settings_.enabled || !it->second.applies ||
        !levelsApply(it->second.reading.nature))
        return {0, totalBytes}; // no level either way
    const Row &row = it->second;
    const std::string &identity = row.reading.identity;
    // Rows are observed at most once a tick: the search is cheap beside the row's texts.
    return volumes::widestRange(freeBytes, 0, totalBytes, [&](std::uint64_t free) {
        // With the default limits, a 100 GiB drive at Low keeps its level from 3 GiB, where
        // Critical ends, to just under 11 GiB, the 10 % limit plus the margin. These amounts are
        // only tried, not read, hence the const question to the policy.
        const AlertLevel level = nextLevel(row.level, free, totalBytes, settings_.limits);
        return level == row.level &&
               !(settings_.notifications &&
                 memory_.policy().levelNoticeWouldBeDue(identity, level, free));
    });
}

void AlertMonitor::gone(char letter) {
    if (auto it = rows_.find(letter); it != rows_.end())
        it->second.present = false;
}

void AlertMonitor::sampleNow() {
    if (!settings_.enabled || !live_)
        return;
    // Compared after the loop, so rowsChanged runs once at most, however many drives got new
    // lines.
    const std::uint64_t before = revision_;
    for (const auto &[letter, row] : rows_)
        if (row.present && levelsApply(row.reading.nature))
            sample(row);
    if (revision_ != before && rowsChanged)
        rowsChanged();
}

void AlertMonitor::sample(const Row &row) {
    const DriveReading &r = row.reading;
    // Appended first, since reconsider() reads the samples back from the history.
    history_.append(r.identity, {now_(), r.freeBytes, r.totalBytes});
    memory_.seen(r.identity, now_());
    tellProblems();
    reconsider(r.identity, row);
}

// The drive's hint lines and its day's forecast, after a new sample.
void AlertMonitor::reconsider(const std::string &identity, const Row &row) {
    Outlook outlook;
    if (settings_.forecasts) {
        const Samples &samples = history_.samples(identity);
        outlook.forecast = forecastFull(samples);
        if (outlook.forecast)
            outlook.lines << forecastLine(*outlook.forecast);
        if (const auto used = usedInLastDay(samples))
            outlook.lines << usedLine(*used);
    }
    // A new entry starts without lines, so a drive that has none to show does not raise revision_.
    Outlook &kept = outlooks_[identity];
    if (kept.lines != outlook.lines)
        ++revision_;
    kept = outlook;
    const bool soonFull = row.applies && outlook.forecast && outlook.forecast->secondsToFull < kDay;
    // Asked whether or not the drive is soon full. A yes must imply soonFull, because the forecast
    // is dereferenced below.
    if (settings_.notifications && memory_.policy().soonFullNoticeDue(identity, soonFull)) {
        Notice n = noticeFor(row, NoticeKind::SoonFull);
        n.forecast = forecastLine(*outlook.forecast);
        queue(std::move(n));
    }
    memoryTouched();
}

Notice AlertMonitor::noticeFor(const Row &row, NoticeKind kind) const {
    Notice n;
    n.kind = kind;
    n.identity = row.reading.identity;
    n.letter = row.reading.letter;
    n.label = row.reading.label;
    n.mountPoint = QString::fromStdString(row.reading.mountPoint);
    n.level = row.level;
    n.freeBytes = row.reading.freeBytes;
    n.totalBytes = row.reading.totalBytes;
    return n;
}

// A running timer is not restarted, so the wait counts from the first notice: with crossings at 0,
// 200 and 400 ms, the first two go out together at 300 and the third opens a new batch.
void AlertMonitor::queue(Notice notice) {
    queued_.push_back(std::move(notice));
    if (!gather_.isActive())
        gather_.start();
}

void AlertMonitor::sendNotices() {
    gather_.stop();
    // What these notices change is written before they are shown.
    keepMemory();
    // Emptied before anything is shown, so a notice queued meanwhile joins the next batch and
    // leaves this loop alone.
    const std::vector<Notice> atOnce = std::exchange(queued_, {});
    for (const NoticeMessage &m : messagesFor(atOnce))
        outlet_.show(m);
}

void AlertMonitor::tellProblems() {
    std::vector<std::string> problems = history_.takeProblems();
    for (std::string &p : memory_.takeProblems())
        problems.push_back(std::move(p));
    for (const std::string &p : problems)
        if (problem)
            problem(QString::fromStdString(p));
}

void AlertMonitor::memoryTouched() {
    if (memory_.changed() && !keep_.isActive())
        keep_.start();
}

void AlertMonitor::keepMemory() {
    // A direct call from sendNotices() also covers a write still pending.
    keep_.stop();
    memory_.keep(now_());
    tellProblems();
}

void AlertMonitor::open(const Notice &notice) {
    // Where the drive is mounted now, if it moved since the notice.
    std::string mountPoint = notice.mountPoint.toStdString();
    // A drive no longer present opens at the path its notice carries; if several rows share the
    // identity, the last letter wins.
    for (const auto &[letter, row] : rows_)
        if (row.present && row.reading.identity == notice.identity)
            mountPoint = row.reading.mountPoint;
    if (!mountPoint.empty())
        launcher_.openFolder(QByteArray::fromStdString(mountPoint));
}

void AlertMonitor::ignore(const Notice &notice) {
    // Changed in a copy, because setSettings() returns early when given what settings_ already
    // holds.
    AlertSettings s = settings_;
    s.ignored.insert(notice.identity);
    setSettings(s);
    if (settingsChanged)
        settingsChanged(settings_);
    if (rowsChanged)
        rowsChanged();
}

} // namespace dravik::alerts
