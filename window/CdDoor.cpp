#include "window/CdDoor.h"

#include "model/DriveSlots.h"
#include "model/KeepNumberChars.h"
#include "platform/door/OpticalDoor.h"
#include "platform/volumes/VolumeQueries.h"
#include "strip/RowHandlers.h"

#include <QGuiApplication>
#include <QWidget>

namespace dravik {

CdDoor::CdDoor(volumes::VolumeQueries &volumes, OpticalDoor &door, ModifierQuery modifiers)
    : volumes_(volumes), door_(door), modifiers_(std::move(modifiers)) {
    if (!modifiers_)
        modifiers_ = [] { return QGuiApplication::queryKeyboardModifiers(); };
}

void CdDoor::ImCD_1DblClick(QWidget *sender) {
    const auto slot = slotFromName(sender->objectName());
    if (!slot || *slot < 1 || *slot > DriveSlotCount)
        return;
    const char letter = driveLetter(*slot);
    // A fresh look at this drive: its letter may belong to another drive since the last scan.
    volumes_.beginScan(letter);
    if (volumes_.driveType(letter) != volumes::DRIVE_CDROM)
        return;
    // The row's own drive; a mounted image counts as optical but has no door.
    const std::string device = volumes_.deviceNode(letter);
    if (device.empty())
        return;
    // Either Ctrl key: the desktop reports them as one modifier.
    const bool close = modifiers_().testFlag(Qt::ControlModifier);
    // No error is shown: a drive that cannot move its door simply stays as it is.
    door_.move(QString::fromStdString(device),
               close ? OpticalDoor::Move::Close : OpticalDoor::Move::Open);
}

void CdDoor::bindTo(RowHandlers &rows) {
    rows.ImCD_1DblClick = [this](QWidget *c) { ImCD_1DblClick(c); };
}

} // namespace dravik
