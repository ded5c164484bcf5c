#pragma once
// The layout pass: places and colours each row's label, puts the fixed hint on the CD icon
// and shows a row's parts only while the row holds a size text.
//
// A pass that finds the rows as the last one left them, with the same settings, has nothing
// to do and does nothing.
#include "model/AppModel.h"
#include "model/DriveSlots.h"

#include <QRect>
#include <array>
#include <optional>

class QWidget;

namespace dravik {

struct RowControls;
class RowsStamp;

// The CD icon's hint. Its seventh character is a Cyrillic Es (U+0421) that looks like a Latin
// C; the text is the program's own and kept character for character.
QString cdIconHint();

class LayoutPass {
public:
    LayoutPass(QWidget *form, const AppModel &model, RowsStamp &stamp)
        : form_(form), model_(model), stamp_(stamp) {}
    void hides();
    // How many passes ran (the benchmarks and tests count them), and how many of them found
    // nothing to do.
    int passCount() const { return passCount_; }
    int idlePassCount() const { return idlePassCount_; }

private:
    // What the pass works from besides the rows' own controls.
    struct Inputs {
        int labelMode = 0;
        TColor digitsColor = 0, labelColor = 0;
        bool showBar = false, showTypeIcon = false;
        // Where the pass left each label: a control moved while hidden tells no one.
        std::array<QRect, DriveSlotCount> labelPlaces;
        bool operator==(const Inputs &) const = default;
    };
    Inputs inputs(const std::array<RowControls, DriveSlotCount> &rows) const;
    void layoutSlot(const RowControls &controls);

    QWidget *form_;
    const AppModel &model_;
    RowsStamp &stamp_;
    std::optional<Inputs> laidOutFrom_;
    int passCount_ = 0;
    int idlePassCount_ = 0;
};

} // namespace dravik
