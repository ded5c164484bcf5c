/*
 * Joins the row controls, the scan and the layout pass of one window. A refresh scans first, then
 * lays out the rows; both steps share one stamp. gen builds the rows and links their hints and
 * spoken text to the scan.
 */
#include "strip/DriveStrip.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"

namespace dravik {

DriveStrip::DriveStrip(QWidget *form, AppModel &model, volumes::VolumeQueries &volumes)
    : form_(form), model_(model), handlers_(std::make_shared<RowHandlers>()),
      scan_(form, model, volumes, stamp_), layout_(form, model, stamp_) {
    handlers_->Im_Click = [this](QWidget *sender) { scan_.Im_Click(sender); };
    // Rows of a full scan that answer late get the layout pass their scan's caller ran.
    scan_.setAfterLateRows([this] { layout_.hides(); });
}

DriveStrip::~DriveStrip() {
    // The rows may outlive us (they belong to the window); their clicks then do nothing.
    handlers_->Im_Click = nullptr;
    scan_.setSpokenRow(nullptr);
}

// A pass put off here is left to the late-rows callback set in the constructor.
void DriveStrip::refresh() {
    disks();
    if (!scan_.passCanWaitForAnswers())
        hides();
}

// The rows must exist before findRows looks them up. Slots count from 1, so a hint wanted on
// rows[2] freshens slot 3.
void DriveStrip::gen(QMenu *PopupMenu1, const DriveMenuFactory &makeMenu) {
    dravik::gen(form_, model_, PopupMenu1, handlers_, makeMenu);
    rowKeys_ = new RowKeys(form_, PopupMenu1, handlers_);
    const std::array<RowControls, DriveSlotCount> rows = findRows(form_);
    for (int n = 1; n <= DriveSlotCount; ++n) {
        const RowControls &r = rows[std::size_t(n - 1)];
        for (FrameworkControl *c :
             {static_cast<FrameworkControl *>(r.LSize),
              static_cast<FrameworkControl *>(r.LSizeShad), static_cast<FrameworkControl *>(r.Im),
              static_cast<FrameworkControl *>(r.ImType)})
            if (c)
                QObject::connect(c, &FrameworkControl::hintWanted, form_,
                                 [this, n] { scan_.freshenForHint(n); });
    }
    // The window owns the RowKeys and may delete it before the strip goes; the QPointer then reads
    // null and the speech is dropped.
    scan_.setSpokenRow(
        [keys = QPointer<RowKeys>(rowKeys_)](int slot, const std::optional<RowSpeech> &speech) {
            if (keys)
                keys->setSpoken(slot, speech);
        });
}

} // namespace dravik
