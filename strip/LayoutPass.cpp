#include "strip/LayoutPass.h"

#include "platform/widgets/CanvasImage.h"
#include "platform/widgets/FrameworkLabel.h"
#include "strip/DriveRows.h"
#include "strip/RowsStamp.h"

#include <QCoreApplication>

namespace dravik {

QString cdIconHint() {
    return QCoreApplication::translate("strip", "Double\u0421lick - Open CDROM") +
           QLatin1Char('\r') +
           QCoreApplication::translate("strip", "Ctrl + DoubleClick - Close CDROM");
}

void LayoutPass::hides() {
    ++passCount_;
    QCoreApplication::processEvents();
    // Found after the events ran: a handler may have run in between.
    const std::array<RowControls, DriveSlotCount> rows = findRows(form_);
    Inputs now = inputs(rows);
    if (stamp_.untouched() && laidOutFrom_ == now) {
        ++idlePassCount_;
        return;
    }
    for (const RowControls &r : rows)
        layoutSlot(r);
    now.labelPlaces = inputs(rows).labelPlaces;
    laidOutFrom_ = now;
    stamp_.take();
}

LayoutPass::Inputs LayoutPass::inputs(const std::array<RowControls, DriveSlotCount> &rows) const {
    const SettingsModel &s = model_.settings;
    Inputs in{s.LabelMode, s.DigitsColor, s.LabelColor, s.ShowBar, s.ShowTypeIcon, {}};
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (const FrameworkLabel *label = rows[i].LLabel)
            in.labelPlaces[i] = label->geometry();
    return in;
}

void LayoutPass::layoutSlot(const RowControls &r) {
    const SettingsModel &s = model_.settings;
    FrameworkLabel *label = r.LLabel;
    FrameworkLabel *size = r.LSize;
    if (!label || !size)
        return;

    // The label is emptied, moved and realigned, then given its text back, so that its
    // anchor is always that of an empty label at the new place. Worked out on the geometry
    // alone, so that an unchanged label is neither moved nor repainted.
    QRect bounds = label->fittedGeometry(QString(), label->geometry(), label->alignment());
    Qt::Alignment alignment = label->alignment();
    if (s.LabelMode == 1) {
        bounds.moveLeft(240);
        alignment = Qt::AlignRight;
    } else if (s.LabelMode == 2) {
        bounds.moveLeft(265);
        alignment = Qt::AlignLeft;
    }
    bounds = label->fittedGeometry(label->text(), bounds, alignment);
    label->setAlignment(alignment);
    if (bounds != label->geometry())
        label->setGeometry(bounds);

    size->setFontColor(toQColor(s.DigitsColor));
    label->setFontColor(toQColor(s.LabelColor));

    if (CanvasImage *cd = r.ImCD)
        cd->setHint(cdIconHint());

    const bool present = !size->text().isEmpty();
    if (FrameworkLabel *letter = r.NameDisk)
        letter->setEnabled(present);
    if (CanvasImage *bar = r.Im)
        bar->setVisible(present && s.ShowBar);
    if (CanvasImage *icon = r.ImType)
        icon->setVisible(present && s.ShowTypeIcon);
    if (FrameworkLabel *shadow = r.LSizeShad)
        shadow->setVisible(present);
    if (FrameworkLabel *unit = r.LSizeByte)
        unit->setVisible(present);
    label->setVisible(present && s.LabelMode != 3);
}

} // namespace dravik
