#pragma once
// The drive scan: asks the volume layer about each drive letter and writes the answers into
// the rows (size texts, unit letter, label, bar, hints, type picture, CD icon).
#include "model/AppModel.h"
#include "platform/volumes/VolumeQueries.h"
#include "strip/SizeText.h"

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace dravik {

struct RowControls;

class DriveScan {
public:
    // unitButtonCaption gives the caption of the Setup panel's unit button (Panel15), whose
    // first character is every row's unit letter.
    DriveScan(QWidget *form, AppModel &model, volumes::VolumeQueries &volumes,
              std::function<QString()> unitButtonCaption);

    // Scans all 24 slots.
    void disks();
    // The click on a bar (Im_2..Im_24): rescans that slot alone; no layout pass follows.
    void Im_Click(QObject *sender);

    // Separators for the size texts; the user's locale unless set (tests).
    void setSeparators(const NumberSeparators &separators) { fixedSeparators_ = separators; }

private:
    enum class Pass { Full, OneSlot };
    void scanSlot(int n, const RowControls &controls, Pass pass,
                  const NumberSeparators &separators);
    NumberSeparators separators() const;

    QWidget *form_;
    AppModel &model_;
    volumes::VolumeQueries &volumes_;
    std::function<QString()> unitButtonCaption_;
    std::optional<NumberSeparators> fixedSeparators_;
};

} // namespace dravik
