#pragma once
// The drive strip as the main window uses it: builds the rows and runs the scan and the
// layout pass over them.
#include "strip/DriveRows.h"
#include "strip/DriveScan.h"
#include "strip/LayoutPass.h"
#include "strip/RowHandlers.h"
#include "strip/RowKeys.h"
#include "strip/RowsStamp.h"

#include <memory>

namespace dravik {

class DriveStrip {
public:
    DriveStrip(QWidget *form, AppModel &model, volumes::VolumeQueries &volumes);
    ~DriveStrip();
    DriveStrip(const DriveStrip &) = delete;
    DriveStrip &operator=(const DriveStrip &) = delete;

    // The handlers of other rooms; may be filled in before or after gen. Im_Click is ours.
    RowHandlers &handlers() { return *handlers_; }

    void gen(QMenu *PopupMenu1, const DriveMenuFactory &makeMenu = {});
    void disks() { scan_.disks(); }
    void Im_Click(QObject *sender) { scan_.Im_Click(sender); }
    void hides() { layout_.hides(); }
    // One refresh: the scan, then the layout pass; the pass waits for the rows' answers when
    // it would find the rows as they were (see DriveScan::passCanWaitForAnswers).
    void refresh();

    DriveScan &scan() { return scan_; }
    // The rows' keyboard focus, made by gen.
    RowKeys *rowKeys() const { return rowKeys_; }
    int layoutPasses() const { return layout_.passCount(); }
    int idleLayoutPasses() const { return layout_.idlePassCount(); }

private:
    QWidget *form_;
    AppModel &model_;
    std::shared_ptr<RowHandlers> handlers_;
    RowsStamp stamp_; // before the scan and the pass, which share it
    DriveScan scan_;
    LayoutPass layout_;
    RowKeys *rowKeys_ = nullptr; // owned by the window, as the rows are
};

} // namespace dravik
