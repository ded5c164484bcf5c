/*
 * Turns a double click on a row into an open folder: the sender's object name gives the slot, the
 * slot's label the letter, and the letter the mount point passed to the launcher. A step that
 * finds nothing ends the click silently.
 */
#include "window/ShellActions.h"

#include "model/KeepNumberChars.h"
#include "platform/shell/Launcher.h"
#include "platform/volumes/VolumeQueries.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveRows.h"
#include "strip/RowHandlers.h"

#include <QWidget>

namespace dravik {

void ShellActions::Im_1DblClick(QWidget *sender) {
    const auto slot = slotFromName(sender->objectName());
    if (!slot || *slot < 1 || *slot > DriveSlotCount)
        return;
    // The letter is the one the row shows now, not one computed from the slot.
    const auto *letterLabel = rowControl<FrameworkLabel>(form_, row::NameDisk, *slot);
    if (!letterLabel || letterLabel->text().isEmpty())
        return;
    const char letter = letterLabel->text().at(0).toLatin1();
    // Where the last scan found the drive mounted; an empty drive has nothing to show.
    const std::string mountPoint = volumes_.mountPoint(letter);
    if (mountPoint.empty())
        return;
    launcher_.openFolder(QByteArray::fromStdString(mountPoint));
}

void ShellActions::bindTo(RowHandlers &rows) {
    rows.Im_1DblClick = [this](QWidget *c) { Im_1DblClick(c); };
}

} // namespace dravik
