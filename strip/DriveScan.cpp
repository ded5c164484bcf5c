#include "strip/DriveScan.h"

#include "model/KeepNumberChars.h"
#include "model/UnitCaptions.h"
#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "platform/widgets/Hints.h"
#include "strip/DriveRows.h"
#include "strip/QuietRange.h"
#include "strip/RowsStamp.h"
#include "strip/UsageBar.h"
#include "strip/pictures/DrivePictures.h"

#include <QAccessible>
#include <QSocketNotifier>

#include <chrono>
#include <cstdio>
#include <limits>

namespace dravik {

namespace {

const QLatin1Char CR('\r');

// Healthy drives answer within a fraction of a millisecond: waiting that long writes their
// rows in the scan's own pass, without a second wake-up. A drive slower than this is written
// when its answer comes.
constexpr std::chrono::microseconds kAnswerWait{2000};

struct TypeLook {
    QImage picture;
    const char *word;
};

TypeLook typeLook(int type) {
    switch (type) {
    case volumes::DRIVE_REMOVABLE:
        return {pictures::Image_rem_b(), QT_TRANSLATE_NOOP("strip", "Removable")};
    case volumes::DRIVE_FIXED:
        return {pictures::Image_hdd_b(), QT_TRANSLATE_NOOP("strip", "HDD")};
    case volumes::DRIVE_REMOTE:
        return {pictures::Image_net_b(), QT_TRANSLATE_NOOP("strip", "Remote")};
    case volumes::DRIVE_CDROM:
        return {pictures::Image_cd_b(), QT_TRANSLATE_NOOP("strip", "CDROM")};
    case volumes::DRIVE_RAMDISK:
        return {pictures::Image_hdd_b(), QT_TRANSLATE_NOOP("strip", "RAM Disk")};
    default:
        return {pictures::Image_un_b(), QT_TRANSLATE_NOOP("strip", "Unknown Disk")};
    }
}

// What the row's label shows: the stored label, or the volume name where none is stored.
QString shownLabel(const QString &stored, const QString &volumeName) {
    return !stored.isEmpty() && stored != QLatin1String("-") ? stored : volumeName;
}

std::int64_t signedBytes(std::uint64_t bytes) {
    constexpr auto largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    return std::int64_t(bytes > largest ? largest : bytes);
}

} // namespace

// Whether a screen reader listens, and word when one starts: from then on it may read any
// row's exact bytes.
class ScreenReaderWatch : public QAccessible::ActivationObserver {
public:
    explicit ScreenReaderWatch(std::function<void()> came)
        : came_(std::move(came)), listening_(QAccessible::isActive()) {
        QAccessible::installActivationObserver(this);
    }
    ~ScreenReaderWatch() override { QAccessible::removeActivationObserver(this); }
    void accessibilityActiveChanged(bool active) override {
        listening_ = active;
        if (active)
            came_();
    }
    bool listening() const { return listening_ || QAccessible::isActive(); }

private:
    std::function<void()> came_;
    bool listening_;
};

DriveScan::DriveScan(QWidget *form, AppModel &model, volumes::VolumeQueries &volumes,
                     const RowsStamp &stamp)
    : form_(form), model_(model), volumes_(volumes), stamp_(stamp) {
    wake_.setSingleShot(true);
    QObject::connect(&wake_, &QTimer::timeout, [this] { takeAnswers(); });
    if (const std::intptr_t handle = volumes_.wakeHandle(); handle >= 0) {
        answersReady_ =
            std::make_unique<QSocketNotifier>(static_cast<qintptr>(handle), QSocketNotifier::Read);
        QObject::connect(answersReady_.get(), &QSocketNotifier::activated,
                         [this] { takeAnswers(); });
    }
    readerWatch_ = std::make_unique<ScreenReaderWatch>([this] { screenReaderCame(); });
}

DriveScan::~DriveScan() = default;

// The locale's separators are looked up once: they are what the program started with.
NumberSeparators DriveScan::separators() const {
    if (!fixedSeparators_)
        fixedSeparators_ = NumberSeparators::system();
    return *fixedSeparators_;
}

void DriveScan::disks() {
    // Every hint of the program shows on lime and stays up 10 seconds.
    setApplicationHintColor(toQColor(clLime));
    setApplicationHintHidePause(10000);
    volumes_.beginScan();
    volumes_.awaitAnswers(kAnswerWait);
    pending_.clear();
    queuedClick_.reset(); // this scan covers that row too
    fullScanOut_ = true;
    shownRowChanged_ = false;
    const NumberSeparators sep = separators();
    const bool untouched = stamp_.untouched();
    std::optional<std::array<RowControls, DriveSlotCount>> rows; // found once, when needed
    for (int n = 1; n <= DriveSlotCount; ++n) {
        if (!volumes_.answered(driveLetter(n))) {
            pending_[n] = Pass::Full;
            continue;
        }
        RowInputs inputs = readSlot(n, Pass::Full, sep);
        if (untouched && written_[std::size_t(n - 1)] == inputs)
            continue;
        if (!rows)
            rows = findRows(form_);
        writeSlot(n, (*rows)[std::size_t(n - 1)], Pass::Full, std::move(inputs));
    }
    watchVolumes();
}

void DriveScan::Im_Click(QObject *sender) {
    if (!sender)
        return;
    const std::optional<int> n = slotFromName(sender->objectName());
    if (!n || *n < 1 || *n > DriveSlotCount)
        return;
    // A new look at the drives would drop the answers the full scan still waits for.
    if (fullScanOut_ && isWaiting()) {
        queuedClick_ = *n;
        return;
    }
    rescanSlot(*n);
}

void DriveScan::freshenForHint(int n) {
    if (n < 1 || n > DriveSlotCount || !quiet_[std::size_t(n - 1)])
        return; // its bytes are those of the last reading
    if (fullScanOut_ && isWaiting())
        return; // the scan under way writes it
    rescanSlot(n);
}

void DriveScan::quietenRow(int n, std::uint64_t freeBytes, std::uint64_t totalBytes,
                           const QWidget *bar) {
    if (readerWatch_->listening()) {
        hearEveryChange(n);
        return;
    }
    const char L = driveLetter(n);
    QuietRangeInputs in;
    in.freeBytes = freeBytes;
    in.totalBytes = totalBytes;
    in.sizeUnit = model_.settings.SizeUnit;
    in.separators = separators();
    if (bar && model_.settings.ShowBar)
        in.barWidth = bar->width();
    if (alerts_)
        in.alerts = alerts_->steadyRange(L, freeBytes, totalBytes);
    const std::optional<volumes::FreeRange> range = quietRange(in);
    volumes_.setQuietRange(L, range);
    quiet_[std::size_t(n - 1)] = range && range->low != range->high;
}

void DriveScan::hearEveryChange(int n) {
    bool &quiet = quiet_[std::size_t(n - 1)];
    if (!quiet)
        return;
    quiet = false;
    volumes_.setQuietRange(driveLetter(n), std::nullopt);
}

void DriveScan::screenReaderCame() {
    for (int n = 1; n <= DriveSlotCount; ++n) {
        if (!quiet_[std::size_t(n - 1)])
            continue;
        hearEveryChange(n);
        // What its description says may be a few bytes behind: the next reading tells it.
        volumes_.tellAtNextReading(driveLetter(n));
    }
}

void DriveScan::rescanSlot(int n) {
    volumes_.beginScan(driveLetter(n));
    volumes_.awaitAnswers(kAnswerWait);
    pending_.clear();
    fullScanOut_ = false;
    (void)volumes_.driveType(driveLetter(n)); // asked, as the full scan does; not used
    if (volumes_.answered(driveLetter(n)))
        writeOneSlot(n, findRow(form_, n));
    else
        pending_[n] = Pass::OneSlot;
    watchVolumes();
}

void DriveScan::writeOneSlot(int n, const RowControls &controls) {
    scanSlot(n, controls, Pass::OneSlot, separators());
    // The next tick writes the whole row again, as a full scan would.
    volumes_.tellAtNextReading(driveLetter(n));
}

void DriveScan::takeAnswers() {
    const std::vector<char> letters = volumes_.takeAnswers();
    const NumberSeparators sep = separators();
    bool wroteFull = false;
    std::optional<std::array<RowControls, DriveSlotCount>> rows; // found once, when needed
    auto write = [&](int n, Pass pass) {
        if (!rows)
            rows = findRows(form_);
        if (pass == Pass::OneSlot) {
            writeOneSlot(n, (*rows)[std::size_t(n - 1)]);
            return;
        }
        scanSlot(n, (*rows)[std::size_t(n - 1)], pass, sep);
        wroteFull = true;
    };
    // A drive whose reading changed between scans is written as the tick's scan writes it.
    // The layout pass follows only when the row came, went or changed its label: free bytes
    // moving under the shown size change its hints alone.
    auto rewrite = [&](int n) {
        RowInputs inputs = readSlot(n, Pass::Full, sep);
        if (stamp_.untouched() && written_[std::size_t(n - 1)] == inputs)
            return;
        if (!rows)
            rows = findRows(form_);
        const bool shownBefore = std::exchange(shownRowChanged_, false);
        writeSlot(n, (*rows)[std::size_t(n - 1)], Pass::Full, std::move(inputs));
        wroteFull = wroteFull || shownRowChanged_;
        shownRowChanged_ = shownBefore || shownRowChanged_;
    };
    for (const char letter : letters) {
        const int n = letter - 'C' + 1;
        if (n < 1 || n > DriveSlotCount)
            continue;
        if (auto it = pending_.find(n); it != pending_.end()) {
            const Pass pass = it->second;
            pending_.erase(it);
            write(n, pass);
        } else {
            rewrite(n); // a drive that got its letter only now, or reads otherwise now
        }
    }
    if (!volumes_.waiting()) {
        // Nothing more comes for this scan: what is left is written as it stands.
        const std::map<int, Pass> rest = std::exchange(pending_, {});
        for (const auto &[n, pass] : rest)
            write(n, pass);
    }
    tellProblem();
    if (queuedClick_ && !isWaiting())
        rescanSlot(*std::exchange(queuedClick_, std::nullopt));
    else
        watchVolumes();
    // Last: the layout pass lets events run, and a nested scan may start inside it.
    if (wroteFull && afterLateRows_)
        afterLateRows_();
}

void DriveScan::watchVolumes() {
    tellProblem();
    const auto when = volumes_.wakeTime();
    if (!when) {
        wake_.stop();
        return;
    }
    using namespace std::chrono;
    const auto left = duration_cast<milliseconds>(*when - steady_clock::now()).count();
    // One millisecond more, so the layer finds its moment come rather than just ahead.
    wake_.start(static_cast<int>(std::clamp<long long>(left + 1, 0, 24 * 3600 * 1000)));
}

void DriveScan::tellProblem() {
    const std::string problem = volumes_.takeProblem();
    if (problem.empty())
        return;
    QString text = QString::fromStdString(problem);
    std::fprintf(stderr, "dravik: %s\n",
                 text.replace(CR, QLatin1Char(' ')).toLocal8Bit().constData());
    // The box opens from the event loop, not inside the answers being taken.
    if (problemReport_)
        QTimer::singleShot(0, &wake_,
                           [report = problemReport_, message = QString::fromStdString(problem)] {
                               report(message);
                           });
}

RowInputs DriveScan::readSlot(int n, Pass pass, const NumberSeparators &sep) {
    const char L = driveLetter(n);
    RowInputs in;
    if (pass == Pass::Full)
        in.type = volumes_.driveType(L);
    in.info = volumes_.volumeInformation(L);
    if (in.info)
        in.space = volumes_.diskFreeSpace(L);
    if (pass == Pass::Full && in.space && in.type == volumes::DRIVE_REMOTE)
        in.remotePath = volumes_.remotePath(L);
    if (in.space)
        in.mountPoints = volumes_.mountPoints(L);
    in.label = model_.label(n);
    const SettingsModel &s = model_.settings;
    in.sizeUnit = s.SizeUnit;
    in.showBar = s.ShowBar;
    in.showTypeIcon = s.ShowTypeIcon;
    in.freeColor = s.FreeColor;
    in.usedColor = s.UsedColor;
    in.borderColor = s.BorderColor;
    in.separators = sep;
    in.alertsRevision = alerts_ ? alerts_->revision() : 0;
    return in;
}

void DriveScan::scanSlot(int n, const RowControls &r, Pass pass, const NumberSeparators &sep) {
    writeSlot(n, r, pass, readSlot(n, pass, sep));
}

void DriveScan::writeSlot(int n, const RowControls &r, Pass pass, RowInputs in) {
    std::optional<RowInputs> &written = written_[std::size_t(n - 1)];
    written.reset();
    const char L = driveLetter(n);
    FrameworkLabel *size = r.LSize;
    FrameworkLabel *shadow = r.LSizeShad;
    if (!size || !shadow)
        return;
    ++rowsWritten_;
    // Remembered as the write leaves the stored label: the first write stores the name.
    auto remember = [&] {
        if (pass == Pass::Full) {
            in.label = model_.label(n);
            written = std::move(in);
        }
    };

    // What the layout pass works from: whether the row holds a size, and its label.
    const bool heldSize = !size->text().isEmpty();
    const QString labelBefore = r.LLabel ? r.LLabel->text() : QString();
    auto noteShownChange = [&] {
        if (pass == Pass::Full &&
            (heldSize == size->text().isEmpty() || (r.LLabel && r.LLabel->text() != labelBefore)))
            shownRowChanged_ = true;
    };

    const int type = in.type;
    if (pass == Pass::Full)
        if (CanvasImage *cd = r.ImCD)
            cd->setVisible(type == volumes::DRIVE_CDROM);

    // An empty size text is the only sign that the drive is absent or unreadable.
    const std::optional<volumes::VolumeInformation> &info = in.info;
    const std::optional<volumes::FreeSpace> &space = in.space;
    if (!info || !space) {
        hearEveryChange(n);
        if (alerts_)
            alerts_->gone(L);
        size->setText(QString());
        shadow->setText(QString());
        if (spoken_)
            spoken_(n, std::nullopt);
        noteShownChange();
        remember();
        return;
    }

    const SettingsModel &s = model_.settings;
    // Whatever a file system claims, free is never more than the total.
    const std::int64_t totalBytes = signedBytes(space->totalBytes);
    const std::int64_t freeBytes = std::min(signedBytes(space->freeBytes), totalBytes);
    RowTextSource source{L,
                         freeBytes,
                         signedBytes(space->freeForRootBytes),
                         totalBytes,
                         s.SizeUnit,
                         in.separators,
                         info->volumeName,
                         info->fileSystemName,
                         {},
                         {},
                         in.mountPoints};
    std::optional<TypeLook> look;
    if (pass == Pass::Full) {
        look = typeLook(type);
        source.typeWord = look->word;
        source.remotePath = in.remotePath;
        typeWords_[std::size_t(n - 1)] = QCoreApplication::translate("strip", look->word);
    }
    const RowTexts &texts = texts_.texts(n, std::move(source));
    if (pass == Pass::Full)
        types_[std::size_t(n - 1)] = type;
    alerts::RowAlert alert;
    if (alerts_)
        alert = alerts_->observe(
            {L,
             volumes_.identity(L),
             std::uint64_t(freeBytes),
             std::uint64_t(totalBytes),
             {types_[std::size_t(n - 1)], info->fileSystemName, volumes_.readOnly(L)},
             shownLabel(model_.label(n), texts.volumeName),
             volumes_.mountPoint(L)});
    const QString sizeHint = alerts::withAlertLines(texts.sizeHint, alert.hintLines);
    size->setText(texts.freeText);
    shadow->setText(texts.freeText);
    if (FrameworkLabel *unit = r.LSizeByte)
        unit->setText(unitLetter(s.SizeUnit));

    FrameworkLabel *label = r.LLabel;
    if (pass == Pass::Full && label) {
        QString &stored = model_.label(n);
        if (!stored.isEmpty() && stored != QLatin1String("-")) {
            label->setText(stored);
        } else {
            label->setText(texts.volumeName);
            stored = texts.volumeName;
        }
    }

    CanvasImage *bar = r.Im;
    if (bar) {
        if (s.ShowBar)
            risovanie(*bar, freeBytes, totalBytes, {s.FreeColor, s.UsedColor, s.BorderColor},
                      alert.level);
        else
            bar->hide();
    }

    CanvasImage *icon = r.ImType;
    if (look && icon)
        icon->setPicture(look->picture);
    if (icon)
        icon->setVisible(s.ShowTypeIcon);

    size->setHint(sizeHint);
    shadow->setHint(sizeHint);
    if (bar)
        bar->setHint(sizeHint);
    if (icon)
        icon->setHint(texts.typeHint);
    if (spoken_)
        spoken_(n, makeRowSpeech({L, label ? label->text() : QString(), texts.freeText, s.SizeUnit,
                                  freeBytes, source.freeForRootBytes, totalBytes,
                                  typeWords_[std::size_t(n - 1)],
                                  QString::fromStdString(info->fileSystemName),
                                  pathsText(in.mountPoints), in.separators, alert.level}));
    if (pass == Pass::Full)
        quietenRow(n, space->freeBytes, space->totalBytes, bar);
    noteShownChange();
    remember();
}

} // namespace dravik
