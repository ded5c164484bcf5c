#pragma once
// The drive scan: asks the volume layer about each drive letter and writes the answers into
// the rows (size texts, unit letter, label, bar, hints, type picture, CD icon).
//
// It waits for no drive longer than a moment (healthy drives answer within it). A scan writes
// at once every row whose answer is in; a row whose drive is still being asked keeps what it
// shows until its answer comes or its deadline passes (then it is unreadable for that scan),
// and is written then, in the event loop. Where the volume layer keeps the period itself, a
// drive whose reading changes between scans is written when the layer tells of it.
#include "alerts/RowAlerts.h"
#include "model/AppModel.h"
#include "platform/volumes/VolumeQueries.h"
#include "strip/RowInputs.h"
#include "strip/RowSpeech.h"
#include "strip/RowTexts.h"
#include "strip/SizeText.h"

#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

class QObject;
class QSocketNotifier;
class QWidget;

namespace dravik {

struct RowControls;
class RowsStamp;

class DriveScan {
public:
    // A row whose drive reads as before, while `stamp` finds the rows untouched, is not
    // written again.
    DriveScan(QWidget *form, AppModel &model, volumes::VolumeQueries &volumes,
              const RowsStamp &stamp);
    ~DriveScan();
    DriveScan(const DriveScan &) = delete;
    DriveScan &operator=(const DriveScan &) = delete;

    // Scans all 24 slots.
    void disks();
    // The click on a bar (Im_2..Im_24): rescans that slot alone; no layout pass follows.
    void Im_Click(QObject *sender);
    // A hint of slot n is about to show: a row that hears only of changes it shows is read
    // afresh first, so the hint's bytes are the drive's now.
    void freshenForHint(int n);

    // Separators for the size texts; the user's locale unless set (tests).
    void setSeparators(const NumberSeparators &separators) { fixedSeparators_ = separators; }
    // Runs after rows of a full scan were written late (the layout pass, as after disks).
    void setAfterLateRows(std::function<void()> afterLateRows) {
        afterLateRows_ = std::move(afterLateRows);
    }
    // Told once why no drive can be read (an error box); the scan also says it on stderr.
    void setProblemReport(std::function<void(const QString &)> report) {
        problemReport_ = std::move(report);
    }
    // Told what each written row says to a screen reader, none when its drive is absent.
    using SpokenRow = std::function<void(int slot, const std::optional<RowSpeech> &)>;
    void setSpokenRow(SpokenRow spoken) { spoken_ = std::move(spoken); }
    // Told of every row written, for its low-space level and the lines after its size hint;
    // unset, rows show neither.
    void setAlerts(alerts::RowAlerts *alerts) { alerts_ = alerts; }
    // Rows still waiting for their answers.
    bool isWaiting() const { return !pending_.empty() || volumes_.waiting(); }
    // After disks: rows of this scan are still out, and every row written so far shows what
    // it showed before (a drive did not come, go or change its label). The layout pass that
    // follows their answers then lays out every row of the scan, so one pass is enough.
    bool passCanWaitForAnswers() const {
        return fullScanOut_ && !pending_.empty() && !shownRowChanged_;
    }
    // Rows written so far (the tests count them).
    int rowsWritten() const { return rowsWritten_; }

private:
    enum class Pass { Full, OneSlot };
    // Asks the volume layer about slot n as a scan of that kind does.
    RowInputs readSlot(int n, Pass pass, const NumberSeparators &separators);
    void scanSlot(int n, const RowControls &controls, Pass pass,
                  const NumberSeparators &separators);
    void writeSlot(int n, const RowControls &controls, Pass pass, RowInputs inputs);
    NumberSeparators separators() const;
    void rescanSlot(int n);
    void writeOneSlot(int n, const RowControls &controls);
    void takeAnswers();
    void watchVolumes();
    // Lets the layer keep quiet about readings the row shows as it shows this one; not while
    // a screen reader may read the row's exact bytes at any moment.
    void quietenRow(int n, std::uint64_t freeBytes, std::uint64_t totalBytes, const QWidget *bar);
    void hearEveryChange(int n);
    void screenReaderCame();
    void tellProblem();

    // Rows whose answers are still out, by slot, with the kind of scan that asked.
    std::map<int, Pass> pending_;
    bool fullScanOut_ = false;
    bool shownRowChanged_ = false;   // by this full scan: a row came, went or changed its label
    std::optional<int> queuedClick_; // a bar clicked while a full scan was still out
    std::unique_ptr<QSocketNotifier> answersReady_;
    QTimer wake_;
    std::function<void()> afterLateRows_;
    std::function<void(const QString &)> problemReport_;
    SpokenRow spoken_;
    // The type word of each slot's last full scan: a one-slot scan does not ask the type.
    std::array<QString, DriveSlotCount> typeWords_;

    QWidget *form_;
    AppModel &model_;
    volumes::VolumeQueries &volumes_;
    mutable std::optional<NumberSeparators> fixedSeparators_;
    RowTextCache texts_;
    const RowsStamp &stamp_;
    alerts::RowAlerts *alerts_ = nullptr;
    // The drive type each row was last written with by a full scan (a one-row scan does not
    // ask it).
    std::array<int, DriveSlotCount> types_{};
    // What each row was last written from by a full scan; none once written otherwise.
    std::array<std::optional<RowInputs>, DriveSlotCount> written_;
    int rowsWritten_ = 0;
    // Rows the layer tells only of changes they show.
    std::array<bool, DriveSlotCount> quiet_{};
    std::unique_ptr<class ScreenReaderWatch> readerWatch_;
};

} // namespace dravik
