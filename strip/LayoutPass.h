#pragma once
// The layout pass: places and colours each row's label, puts the fixed hint on the CD icon
// and shows a row's parts only while the row holds a size text.
#include "model/AppModel.h"

class QWidget;

namespace dravik {

struct RowControls;

// The CD icon's hint. Its seventh character is a Cyrillic Es (U+0421) that looks like a Latin
// C; the text is the program's own and kept character for character.
extern const QString CdIconHint;

class LayoutPass {
public:
    LayoutPass(QWidget *form, const AppModel &model) : form_(form), model_(model) {}
    void hides();
    // How many passes ran (the benchmarks and tests count them).
    int passCount() const { return passCount_; }

private:
    void layoutSlot(const RowControls &controls);

    QWidget *form_;
    const AppModel &model_;
    int passCount_ = 0;
};

} // namespace dravik
