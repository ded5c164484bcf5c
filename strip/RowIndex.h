#pragma once
// Where the row controls that gen made are, typed and ready: the refresh reads all rows
// without a walk over the window's children or a cast per control. A control that is
// deleted, renamed or given another parent drops out of the index and is looked for among
// the children by name again.
#include "model/DriveSlots.h"

#include <QHash>
#include <QObject>
#include <array>

class QEvent;
class QLineEdit;
class QMenu;
class QWidget;

namespace dravik {

class CanvasImage;
class FrameworkLabel;

// The controls of one row (null where missing).
struct RowControls {
    CanvasImage *Im = nullptr;
    QLineEdit *Label_Edit = nullptr;
    FrameworkLabel *LLabel = nullptr;
    CanvasImage *ImCD = nullptr;
    FrameworkLabel *NameDisk = nullptr;
    FrameworkLabel *LSizeShad = nullptr;
    FrameworkLabel *LSize = nullptr;
    FrameworkLabel *LSizeByte = nullptr;
    CanvasImage *ImType = nullptr;
    QMenu *Menu = nullptr;
};

using AllRows = std::array<RowControls, DriveSlotCount>;

// The rows found by name in one pass over form's own children: the first child of a name
// and of the control's type, as a search by name finds it.
AllRows searchRows(const QWidget *form);

class RowIndex : public QObject {
public:
    // Indexes the row controls now among form's children; owned by form.
    explicit RowIndex(QWidget *form);
    ~RowIndex() override;

    // The index gen made for form, or null.
    static const RowIndex *of(const QWidget *form);

    // True while every row control is indexed and none has dropped out.
    bool complete() const { return dropped_ == 0; }
    // All rows as indexed (null for a control that dropped out).
    const AllRows &rows() const { return rows_; }

    // The indexed control of that prefix and slot while it answers to that name, else null.
    QObject *control(const char *prefix, int slot) const;

    static constexpr int PrefixCount = 10;
    static const std::array<const char *, PrefixCount> &prefixes();
    // The index of a row prefix in prefixes(), or -1.
    static int prefixIndex(const char *prefix);
    QObject *control(int prefixIndex, int slot) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void drop(const QObject *control);

    const QWidget *form_;
    AllRows rows_;
    int dropped_ = 0;
    // Each indexed control's place: slot - 1 times PrefixCount plus its prefix index.
    QHash<const QObject *, int> places_;
};

} // namespace dravik
